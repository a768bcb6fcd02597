# Runs TOOL with ARGS (separated by |) (under EMULATOR when set) and checks its exit status
# against STATUS and, when EXPECTED names a file, its output against that file.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REPLACE "\r\n" "\n" output "${output}")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "rulecheck exited with ${status}, expected ${STATUS}\n${output}\n${errors}")
endif()
if(EXPECTED)
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/compare_output.cmake)
  se_compare_output("${output}" ${EXPECTED})
endif()
