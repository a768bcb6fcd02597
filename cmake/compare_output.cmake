# For the golden-file tests' scripts: fails with a unified diff (- expected,
# + got) when OUTPUT differs from the file EXPECTED. The output is kept next to
# the test as NAME.got, so that it can be looked at or copied over the file.
function(se_compare_output output expected)
  file(READ ${expected} wanted)
  if(output STREQUAL wanted)
    return()
  endif()
  get_filename_component(name ${expected} NAME)
  set(got ${CMAKE_CURRENT_BINARY_DIR}/${name}.got)
  file(WRITE ${got} "${output}")
  # Straight to the test's output: a message would rewrap the diff's lines.
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "output differs from ${expected} (- expected, + got):")
  execute_process(COMMAND diff -u --label ${expected} --label ${got} ${expected} ${got})
  message(FATAL_ERROR "output differs from ${expected}: the diff is above")
endfunction()
