# The checksum files beside the zip work as the guide tells a user to use
# them: SHA256SUMS.txt holds the zip's sum alone, so that `sha256sum -c` passes
# in a folder that holds only the zip and it (a download of the zip alone), and
# its digits are those that `certutil -hashfile ZIP SHA256` prints;
# SHA256SUMS-debug.txt holds each debug file's. Both end their lines in CR LF.
#   -DZIP=the zip -DDEBUG_FILES=names of the debug files beside it -DSCRATCH=folder
cmake_minimum_required(VERSION 3.25)

get_filename_component(dist ${ZIP} DIRECTORY)
get_filename_component(zip_name ${ZIP} NAME)
set(failures "")

# Each file as sha256sum writes it, with CR LF line ends (compared as hexadecimal,
# as file(READ) would drop each CR).
function(expect_sums sums)
  set(expected "")
  foreach(file IN LISTS ARGN)
    file(SHA256 ${dist}/${file} digits)
    string(APPEND expected "${digits}  ${file}\r\n")
  endforeach()
  if(NOT EXISTS ${dist}/${sums})
    message(FATAL_ERROR "${dist} has no ${sums}: make it with scripts/release")
  endif()
  file(READ ${dist}/${sums} found HEX)
  string(HEX "${expected}" expected_hex)
  if(NOT found STREQUAL expected_hex)
    file(READ ${dist}/${sums} text)
    set(failures ${failures} "${sums} is not the sums of ${ARGN} with CR LF:\n${text}" PARENT_SCOPE)
  endif()
endfunction()
expect_sums(SHA256SUMS.txt ${zip_name})
expect_sums(SHA256SUMS-debug.txt ${DEBUG_FILES})

# A download of the zip alone.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(COPY ${ZIP} ${dist}/SHA256SUMS.txt DESTINATION ${SCRATCH})
execute_process(COMMAND sha256sum -c SHA256SUMS.txt WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output STREQUAL "${zip_name}: OK\n")
  list(APPEND failures "sha256sum -c SHA256SUMS.txt beside the zip alone: ${output}${errors}")
endif()
execute_process(COMMAND sha256sum -c SHA256SUMS-debug.txt WORKING_DIRECTORY ${dist}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(expected "")
foreach(debug_file IN LISTS DEBUG_FILES)
  string(APPEND expected "${debug_file}: OK\n")
endforeach()
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  list(APPEND failures "sha256sum -c SHA256SUMS-debug.txt: ${output}${errors}expected:\n${expected}")
endif()

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "checksums:\n  ${shown}")
endif()
message(STATUS "SHA256SUMS.txt checks the zip alone, SHA256SUMS-debug.txt the debug files")
