# Every place of the package that says which build it is says the same
# version: the zip's name is taken as the claim, and the folder in it, each
# binary's version resource, both tools' --version, the workbench page, the
# guide and the change log must agree with it. Nothing here comes from the
# build's settings, so that a part built at another commit stands out.
#   -DZIP=the zip -DNAME=its name before the version -DROOT=unpacked package folder
#   -DEMULATOR=wine -DVERSION_CHECK=version_check.exe -DBINARIES=files relative to ROOT
#   -DPAGE=the workbench page relative to ROOT, or empty
cmake_minimum_required(VERSION 3.25)

get_filename_component(zip_name ${ZIP} NAME)
string(REGEX REPLACE "-win32\\.zip$" "" basename "${zip_name}")
string(REGEX REPLACE "-test$" "" release "${basename}")
string(LENGTH "${NAME}-" prefix_length)
string(SUBSTRING "${release}" 0 ${prefix_length} prefix)
if(NOT prefix STREQUAL "${NAME}-" OR basename STREQUAL zip_name)
  message(FATAL_ERROR "${zip_name} is not named ${NAME}-<version>-win32.zip")
endif()
string(SUBSTRING "${release}" ${prefix_length} -1 version)
if(NOT version MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)(-dev\\+g[0-9a-f]+)?$")
  message(FATAL_ERROR "${zip_name}: \"${version}\" is no version of a release or of a commit")
endif()
set(number ${CMAKE_MATCH_1})
message(STATUS "the zip says ${version}")

set(failures "")
get_filename_component(folder ${ROOT} NAME)
if(NOT folder STREQUAL basename)
  list(APPEND failures "the zip's folder is ${folder}, not ${basename}")
endif()

foreach(binary IN LISTS BINARIES)
  execute_process(COMMAND ${EMULATOR} ${VERSION_CHECK} ${ROOT}/${binary} ${version}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(APPEND failures "${binary}'s version resource:\n${output}${errors}")
  endif()
endforeach()

foreach(tool rulecheck sehost)
  execute_process(COMMAND ${EMULATOR} ${ROOT}/${tool}.exe --version OUTPUT_VARIABLE output
                  ERROR_QUIET)
  string(REGEX MATCH "^[^\r\n]*" first_line "${output}")
  if(NOT first_line STREQUAL "${tool} ${version}")
    list(APPEND failures "${tool}.exe --version says \"${first_line}\"")
  endif()
endforeach()

# Each text and the mark that carries the version in it.
set(marks "guide.html|<title>MIDITovrel and Pelwick ${version}: user guide</title>"
          "CHANGELOG.txt|${number} (")
if(PAGE)
  list(APPEND marks "${PAGE}|<span id=\"release\">${version}</span>")
endif()
foreach(mark IN LISTS marks)
  string(REPLACE "|" ";" mark "${mark}")
  list(GET mark 0 file)
  list(GET mark 1 text)
  file(READ ${ROOT}/${file} content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    list(APPEND failures "${file} does not hold \"${text}\"")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "the package does not agree on its version ${version}:\n  ${shown}")
endif()
message(STATUS "the zip's name, its folder, the version resources, the tools, the guide, "
               "the change log and the page all say ${version}")
