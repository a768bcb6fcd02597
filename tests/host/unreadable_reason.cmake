# The Windows build keeps the reason an input cannot be read: sehost.exe,
# under wine, given two links that name each other as its scenario.
#   cmake -DEMULATOR=... -DSEHOST=... -DMODULE=... -DFOLDER=... -P unreadable_reason.cmake
file(MAKE_DIRECTORY ${FOLDER})
file(REMOVE ${FOLDER}/loop_a ${FOLDER}/loop_b)
file(CREATE_LINK ${FOLDER}/loop_b ${FOLDER}/loop_a SYMBOLIC)
file(CREATE_LINK ${FOLDER}/loop_a ${FOLDER}/loop_b SYMBOLIC)
execute_process(COMMAND ${EMULATOR} ${SEHOST} ${MODULE} ${FOLDER}/loop_a
                RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "sehost ended with ${status}, not 1: ${errors}")
endif()
if(NOT errors MATCHES "cannot read [^\n]*loop_a \\(Too many levels of symbolic links, Windows error 1921\\)")
  message(FATAL_ERROR "the reason is lost: ${errors}")
endif()
