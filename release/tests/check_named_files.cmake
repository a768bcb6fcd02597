# Every file that the package's texts send a user to is in the package: each
# file name in the guide and in the modules' about texts (as the shipped
# scenarios print them) is a file of the zip, the zip itself or a file
# beside it (BESIDE), or one the guide has the user write (USERS_OWN).
#   -DROOT=unpacked package folder -DFILES=the zip's files relative to ROOT
#   -DTEXTS=files to read (absolute) -DBESIDE=names -DUSERS_OWN=names
cmake_minimum_required(VERSION 3.25)

set(extensions "dll|exe|txt|html|zip|debug|md")
set(failures "")
set(checked "")
foreach(text IN LISTS TEXTS)
  if(NOT EXISTS ${text})
    list(APPEND failures "${text} is missing")
    continue()
  endif()
  file(READ ${text} content)
  string(REGEX MATCHALL "[A-Za-z0-9_.+-]+([\\/][A-Za-z0-9_.+-]+)*\\.(${extensions})([^A-Za-z0-9]|$)"
         names "${content}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "[^A-Za-z0-9]$" "" name "${name}")
    string(REPLACE "\\" "/" name "${name}")
    string(REGEX REPLACE "^\\./" "" name "${name}")
    if(name IN_LIST FILES OR name IN_LIST BESIDE OR name IN_LIST USERS_OWN)
      list(APPEND checked ${name})
      continue()
    endif()
    get_filename_component(file_name ${text} NAME)
    list(APPEND failures "${file_name} names ${name}, which the package does not hold")
  endforeach()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "files that the texts name and the package lacks:\n  ${shown}")
endif()
list(REMOVE_DUPLICATES checked)
list(JOIN checked ", " shown)
message(STATUS "every file named is there: ${shown}")
