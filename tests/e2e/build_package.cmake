# Builds the Debian package, and the RPM one when RPM is ON, into a fresh
# PACKAGE_DIR, so that their tests never read a package left from an earlier
# build. Run with cmake -P, given PACKAGE_DIR, CPACK (the cpack program),
# CONFIG (CPackConfig.cmake) and optionally RPM.
file(REMOVE_RECURSE ${PACKAGE_DIR})
set(generators DEB)
if(RPM)
  list(APPEND generators RPM)
endif()
execute_process(COMMAND ${CPACK} -G "${generators}" -B ${PACKAGE_DIR} --config ${CONFIG}
                COMMAND_ERROR_IS_FATAL ANY)
