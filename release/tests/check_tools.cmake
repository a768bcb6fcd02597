# The shipped tools run from the unpacked folder and say the release's version.
#   -DEMULATOR=wine -DROOT=unpacked package folder -DVERSION=x.y.z -DHOME_PAGE=address or empty
cmake_minimum_required(VERSION 3.25)

function(run_tool expected_status output_variable)
  execute_process(COMMAND ${EMULATOR} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  string(REPLACE "\r\n" "\n" output "${output}")
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "${ARGN}: exit status ${status}, expected ${expected_status}\n${output}${errors}")
  endif()
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

# rulecheck also says where to report a problem: the home page (HOME_PAGE),
# or while the project has none, whoever supplied the package.
if(HOME_PAGE)
  set(report "Report a problem at ${HOME_PAGE}\n")
else()
  set(report "Report a problem to whoever supplied this package\n")
endif()
foreach(tool rulecheck sehost)
  run_tool(0 output ${ROOT}/${tool}.exe --version)
  set(expected "${tool} ${VERSION}\n")
  if(tool STREQUAL "rulecheck")
    string(APPEND expected "${report}")
  endif()
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${tool}.exe --version printed \"${output}\", expected \"${expected}\"")
  endif()
endforeach()

# A rule that moves channel 1 to channel 2: fine, explained in words.
run_tool(0 output ${ROOT}/rulecheck.exe "1,*,*,*,*,*,n,2,*,*,*,*,*")
if(NOT output MATCHES "channel 2")
  message(FATAL_ERROR "rulecheck.exe did not explain the rule:\n${output}")
endif()
message(STATUS "rulecheck.exe and sehost.exe run and say ${VERSION}")
