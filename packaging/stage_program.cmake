# CPack runs this after staging the package's files. The program goes with
# its compiler's notes stripped as well as its symbols; in a Debian package
# it goes in /usr/games, for a game (`cmake --install` puts it in bin), with
# the lintian overrides beside it.
set(staged_prefix ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(program ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR}/grolk)
execute_process(COMMAND ${CPACK_GROLK_OBJCOPY} --remove-section=.comment --remove-section=.note
                        ${program}
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(MAKE_DIRECTORY ${staged_prefix}/games)
file(RENAME ${program} ${staged_prefix}/games/grolk)
# The binary directory held only the program: leave no empty folder behind.
file(GLOB left_in_bindir ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR}/*)
if(NOT left_in_bindir)
  file(REMOVE_RECURSE ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR})
endif()
# The override is for a program without checked calls only: lintian reports
# one it no longer needs (a build whose calls the compiler can check, such
# as the portable one's FD_SET).
execute_process(COMMAND ${CPACK_GROLK_NM} -D ${staged_prefix}/games/grolk
                OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "__stack_chk_fail" "" imports "${imports}")
if(NOT imports MATCHES "_chk@")
  set(overrides ${staged_prefix}/share/lintian/overrides)
  file(MAKE_DIRECTORY ${overrides})
  file(COPY_FILE ${CPACK_GROLK_LINTIAN_OVERRIDES} ${overrides}/grolk)
endif()
