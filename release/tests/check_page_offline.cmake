# The shipped workbench page, opened from the unpacked folder in a headless
# chromium that can reach no network, loads its engine and runs: the page marks
# its body with data-ready="true" once the modules' code answers.
#   -DCHROMIUM=browser -DPAGE=absolute path -DPROFILE=scratch folder
cmake_minimum_required(VERSION 3.25)

# The dump is taken when the page's virtual time runs out, but the engine is
# unpacked and compiled on real time: on a busy machine the dump can come
# first (about once in six openings). The page is opened afresh up to five
# times; it fails only if it never gets ready.
foreach(attempt RANGE 1 5)
  file(REMOVE_RECURSE ${PROFILE})
  file(MAKE_DIRECTORY ${PROFILE})
  execute_process(
    COMMAND ${CHROMIUM} --headless --no-sandbox --disable-gpu --no-first-run
            --user-data-dir=${PROFILE} --host-resolver-rules=MAP\ *\ ~NOTFOUND
            --proxy-server=127.0.0.1:9 --virtual-time-budget=10000 --dump-dom file://${PAGE}
    RESULT_VARIABLE status OUTPUT_VARIABLE dom ERROR_VARIABLE errors TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chromium could not open ${PAGE} (${status}):\n${errors}")
  endif()
  if(dom MATCHES "<body[^>]* data-ready=\"true\"")
    message(STATUS "${PAGE}: ready with the network blocked (opening ${attempt})")
    return()
  endif()
endforeach()
string(REGEX MATCH "<p id=\"status\"[^<]*</p>" shown "${dom}")
message(FATAL_ERROR "${PAGE} did not get ready offline in five openings; its status: ${shown}")
