# The package's text files open as lines in any Windows editor, old Notepad
# included: every line ends in CR LF, none in a bare LF or CR. Those made from
# Markdown (PLAIN) hold none of its marks. And the licence is the MIT licence
# with the release's copyright line.
#   -DROOT=unpacked package folder -DTEXTS=text files relative to it -DPLAIN=some of them
#   -DCOPYRIGHT="Copyright (c) ..."
cmake_minimum_required(VERSION 3.25)

set(failures "")
foreach(text IN LISTS TEXTS)
  if(NOT EXISTS ${ROOT}/${text})
    list(APPEND failures "${text} is not in the package")
    continue()
  endif()
  # As hexadecimal, two digits a byte, so that CR and LF are seen as they are.
  file(READ ${ROOT}/${text} bytes HEX)
  string(LENGTH "${bytes}" digits)
  string(REGEX MATCHALL "(..)" pairs "${bytes}")
  set(previous "")
  set(lines 0) # the lines ended so far
  foreach(pair IN LISTS pairs)
    if(pair STREQUAL "0a")
      if(NOT previous STREQUAL "0d")
        math(EXPR line "${lines} + 1")
        list(APPEND failures "${text}: line ${line} ends in LF alone")
        break()
      endif()
      math(EXPR lines "${lines} + 1")
    elseif(previous STREQUAL "0d")
      list(APPEND failures "${text}: a CR without LF after line ${lines}")
      break()
    endif()
    set(previous ${pair})
  endforeach()
  if(lines EQUAL 0 OR NOT bytes MATCHES "0d0a$")
    list(APPEND failures "${text}: its last line does not end in CR LF")
  endif()
  message(STATUS "${text}: ${lines} lines")
endforeach()

# The texts made from Markdown read as plain text: no heading or emphasis marks.
foreach(text IN LISTS PLAIN)
  file(STRINGS ${ROOT}/${text} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#|\\*\\*|`")
      list(APPEND failures "${text} is not plain text: \"${line}\"")
      break()
    endif()
  endforeach()
endforeach()

file(STRINGS ${ROOT}/LICENSE.txt licence)
list(TRANSFORM licence STRIP)
if(NOT "MIT License" IN_LIST licence OR NOT "${COPYRIGHT}" IN_LIST licence)
  list(APPEND failures "LICENSE.txt is not the MIT licence with \"${COPYRIGHT}\"")
endif()

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "text files:\n  ${shown}")
endif()
