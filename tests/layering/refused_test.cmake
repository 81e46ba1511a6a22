# The check on a tree whose folders upside, peek and stray include against
# the table: it fails and names each of the three includes with its reason.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${SOURCE_ROOT} -DTABLE=${TABLE} -P ${CHECK}
                RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_VARIABLE printed)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes against the layering:\n${said}")
endif()
foreach(expected
    "upside/u.cpp: includes \"high/h.h\": upside does not link the library of high"
    "peek/p.cpp: includes \"low/detail/c.h\": a detail header of low"
    "stray/s.cpp: includes \"loose/x.h\": no library of the folder loose is linked"
    "3 include(s) against the layering")
  string(FIND "${said}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${expected}\" in:\n${said}")
  endif()
endforeach()
