# Fails when FILE refers to any symbol matching FORBIDDEN (a regular
# expression) among the undefined symbols that NM, run with NM_FLAGS, lists.
#
#   cmake -DNM=nm "-DNM_FLAGS=-D;--undefined-only" -DFILE=grolk
#         "-DFORBIDDEN=^(poll|pipe2)$" -P check_imports.cmake
execute_process(COMMAND ${NM} ${NM_FLAGS} ${FILE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${FILE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
  # "                 U poll@GLIBC_2.2.5": the name, without its version.
  if(line MATCHES "^ *[Uw] +([^@ ]+)")
    if(CMAKE_MATCH_1 MATCHES "${FORBIDDEN}")
      list(APPEND found ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  message(FATAL_ERROR "${FILE} refers to: ${found}")
endif()
message(STATUS "${FILE} refers to none of ${FORBIDDEN}")
