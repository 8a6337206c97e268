# The path store's counters, flags and points change only through its
# methods: path_store_writes.cpp builds when it reads them through the
# accessors (case 0), and every direct write (cases 1 to LAST) is refused as
# private.  Arguments: CXX, SOURCE, INCLUDE, LAST.
foreach(case RANGE 0 ${LAST})
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -I${INCLUDE} -DCASE=${case} ${SOURCE}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(case EQUAL 0)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the reads through the accessors do not build:\n${errors}")
    endif()
  elseif(status EQUAL 0)
    message(FATAL_ERROR "case ${case}: a direct write to the path store builds")
  elseif(NOT errors MATCHES "is private within this context")
    message(FATAL_ERROR "case ${case} fails for another cause than access:\n${errors}")
  endif()
endforeach()
