# Checks the modules' own code with objdump: outside the routines that run
# under the module's own control word, no x87 instruction reads a float.
#
# On the 32-bit target the compiler moves floats through the x87 registers,
# and an x87 load of a host's denormal or signalling NaN traps on a thread
# that runs with those exceptions unmasked. The modules therefore pass a
# host's floats on as bits and compare samples in integers; this check fails
# when a change, or another compiler, brings an x87 load back. Loading the
# constants 0 and 1 and storing them cannot trap, and stays allowed.
#   cmake -DOBJDUMP=... -DOBJECTS="a.obj;b.obj" -P check_x87.cmake
#
# The routines allowed their x87 code: the 7-bit conversion and the capture of
# the control words (under the module's masked word), and SampleRate(), whose
# float answer the calling convention returns in an x87 register (no module
# calls it, and no host call reaches it).
set(allowed "SevenBitValue|CaptureControlWords|SEModule_base::SampleRate\\(\\)")
set(harmless "^(fldz|fld1|fsts|fstps|fstp|fst)$")

foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${OBJDUMP} -d -C --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump cannot read ${object}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(routine "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(routine "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ +[0-9a-f]+:\t(f[a-z0-9]+)")
      set(instruction "${CMAKE_MATCH_1}")
      if(NOT instruction MATCHES "${harmless}" AND NOT routine MATCHES "${allowed}")
        message(FATAL_ERROR "${object}: ${routine} holds the x87 instruction ${instruction}: "
                            "a host's float reaching it would trap under unmasked exceptions")
      endif()
    endif()
  endforeach()
endforeach()
