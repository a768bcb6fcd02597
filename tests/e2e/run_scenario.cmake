# Plays SCENARIO against MODULE with HOST (under EMULATOR when set) and compares
# what it prints with EXPECTED.
if(EMULATOR)
  set(command ${EMULATOR} ${HOST} ${MODULE} ${SCENARIO})
else()
  set(command ${HOST} ${MODULE} ${SCENARIO})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "host exited with ${status}\n${output}\n${errors}")
endif()
string(REPLACE "\r\n" "\n" output "${output}")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/compare_output.cmake)
se_compare_output("${output}" ${EXPECTED})
