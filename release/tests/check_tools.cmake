# The shipped tools run from the unpacked folder and say the release's version.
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

foreach(tool rulecheck sehost)
  run_tool(0 output ${ROOT}/${tool}.exe --version)
  if(NOT output STREQUAL "${tool} ${VERSION}\n")
    message(FATAL_ERROR "${tool}.exe --version printed \"${output}\", expected \"${tool} ${VERSION}\"")
  endif()
endforeach()

# A rule that moves channel 1 to channel 2: fine, explained in words.
run_tool(0 output ${ROOT}/rulecheck.exe "1,*,*,*,*,*,n,2,*,*,*,*,*")
if(NOT output MATCHES "channel 2")
  message(FATAL_ERROR "rulecheck.exe did not explain the rule:\n${output}")
endif()
message(STATUS "rulecheck.exe and sehost.exe run and say ${VERSION}")
