# Builds the Debian package into a fresh PACKAGE_DIR, so that its tests never
# read a package left from an earlier build. Run with cmake -P, given
# PACKAGE_DIR, CPACK (the cpack program) and CONFIG (CPackConfig.cmake).
file(REMOVE_RECURSE ${PACKAGE_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${PACKAGE_DIR} --config ${CONFIG}
                COMMAND_ERROR_IS_FATAL ANY)
