# The tools as a user runs them, given names that hold a terminal's escape
# codes: a scenario, a rules file and a module DLL that do not exist. What
# they print names each escaped, and not one escape byte reaches the terminal.
#   cmake -DEMULATOR=... -DSEHOST=... -DRULECHECK=... -DMODULE=... -DFOLDER=... -P hostile_names.cmake
string(ASCII 27 escape)
string(ASCII 7 bell)
set(name "${FOLDER}/${escape}]0;PWNED${bell}${escape}[2J.txt")
set(shown "]0;PWNED\\\\x07\\\\x1B\\[2J.txt")

function(expect_escaped what)
  execute_process(COMMAND ${EMULATOR} ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  if(status EQUAL 0)
    message(FATAL_ERROR "${what}: ended well on a name that does not exist")
  endif()
  string(FIND "${out}${errors}" "${escape}" raw)
  if(NOT raw EQUAL -1 OR NOT errors MATCHES "\\\\x1B${shown}")
    message(FATAL_ERROR "${what}: the name is not shown escaped: ${errors}")
  endif()
endfunction()

expect_escaped("sehost's scenario" ${SEHOST} ${MODULE} ${name})
expect_escaped("sehost's module" ${SEHOST} ${name} ${name})
expect_escaped("rulecheck's rules file" ${RULECHECK} --file ${name})
expect_escaped("rulecheck's messages file" ${RULECHECK} 1,*,*,*,*,*,y,*,*,*,*,*,* --map ${name})
