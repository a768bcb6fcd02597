# cmake -DPAGE=file -DLIMIT=bytes -P check_size.cmake: fails when the page is larger.
file(SIZE ${PAGE} size)
message(STATUS "${PAGE}: ${size} bytes (at most ${LIMIT})")
if(size GREATER LIMIT)
  message(FATAL_ERROR "the page is ${size} bytes, more than ${LIMIT}")
endif()
