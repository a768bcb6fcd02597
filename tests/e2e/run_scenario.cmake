# Plays SCENARIO against MODULE with HOST (under EMULATOR when set) and compares
# what it prints with EXPECTED. With STANDARD_INPUT the host reads the scenario
# from its standard input ("-").
if(STANDARD_INPUT)
  set(command ${EMULATOR} ${HOST} ${MODULE} - INPUT_FILE ${SCENARIO})
else()
  set(command ${EMULATOR} ${HOST} ${MODULE} ${SCENARIO})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "host exited with ${status}\n${output}\n${errors}")
endif()
string(REPLACE "\r\n" "\n" output "${output}")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/compare_output.cmake)
se_compare_output("${output}" ${EXPECTED})
