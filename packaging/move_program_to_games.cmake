# CPack runs this after staging the package's files: Debian wants the
# program of a game in /usr/games, while `cmake --install` puts it in bin.
set(staged_prefix ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${staged_prefix}/games)
file(RENAME ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR}/grolk ${staged_prefix}/games/grolk)
# The binary directory held only the program: leave no empty folder behind.
file(GLOB left_in_bindir ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR}/*)
if(NOT left_in_bindir)
  file(REMOVE_RECURSE ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR})
endif()
