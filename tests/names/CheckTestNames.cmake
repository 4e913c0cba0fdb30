# Fails when a test's name holds a printed parameter (gtest's "# GetParam() = ..." or an
# "N-byte object <...>" dump), which is unreadable and changes from one build to the next; a
# parameterised suite names its tests with a name generator instead.
#   cmake -DCTEST=<ctest> -DBUILD=<build folder> -P CheckTestNames.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(bad)
foreach(line IN LISTS lines)
  if(line MATCHES "Test +#[0-9]+: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "(GetParam|TypeParam|-byte object|#)")
      list(APPEND bad "${name}")
    endif()
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "Tests named after a printed parameter:\n${bad}")
endif()
