# Checks the zip as a user downloads it and unpacks it into a fresh folder:
# it is at most MAX_BYTES, and it holds every file of FILES under ROOT, and
# nothing else (its checksums: check_sums.cmake).
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS ${ZIP})
  message(FATAL_ERROR "${ZIP} is missing: make it with scripts/release")
endif()

get_filename_component(zip_name ${ZIP} NAME)
file(SIZE ${ZIP} bytes)
if(bytes GREATER MAX_BYTES)
  message(FATAL_ERROR "${zip_name} has ${bytes} bytes, more than ${MAX_BYTES}")
endif()

file(REMOVE_RECURSE ${UNPACKED})
file(MAKE_DIRECTORY ${UNPACKED})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${UNPACKED}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${zip_name} does not unpack")
endif()

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${UNPACKED} ${UNPACKED}/*)
get_filename_component(top ${ROOT} NAME)
set(expected "")
foreach(file IN LISTS FILES)
  list(APPEND expected ${top}/${file})
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${found})
  set(extra ${found})
  list(REMOVE_ITEM extra ${expected})
  message(FATAL_ERROR "${zip_name}: missing [${missing}], not expected [${extra}]")
endif()
message(STATUS "${zip_name}: ${bytes} bytes, ${top}/ holds every expected file")
