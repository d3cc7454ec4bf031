# Fails when FILE, a Windows executable, imports a DLL whose name does not
# match ALLOWED (a regular expression, matched ignoring case), as OBJDUMP's
# private headers list them.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DFILE=grolk.exe
#         "-DALLOWED=^(KERNEL32|msvcrt)[.]dll$" -P check_dlls.cmake
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${FILE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${listing}")
if(NOT names)
  message(FATAL_ERROR "${FILE} lists no imported DLL: not a Windows executable?")
endif()
string(TOLOWER "${ALLOWED}" allowed)
set(foreign)
foreach(entry IN LISTS names)
  string(REPLACE "DLL Name: " "" name "${entry}")
  string(TOLOWER "${name}" lower_name)
  if(NOT lower_name MATCHES "${allowed}")
    list(APPEND foreign ${name})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${FILE} imports DLLs beyond the system's: ${foreign}")
endif()
string(REPLACE "DLL Name: " "" listed "${names}")
message(STATUS "${FILE} imports only ${listed}")
