# CPack runs this after staging the package's files. The program goes with
# its compiler's notes stripped as well as its symbols. The RPM package
# keeps the licence where RPM keeps licences. The Debian package has the
# program in /usr/games, for a game (`cmake --install` puts it in the
# configured binary folder), Debian's documents in place of upstream's
# licence, the upstream changelog under Debian's name for it, and the
# lintian overrides.
# The source package (`package_source`) stages the sources, not the install.
if(NOT CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  return()
endif()
set(staged_prefix ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(program ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR}/grolk)
set(documents ${staged_prefix}/${CPACK_GROLK_INSTALL_DOCDIR})
execute_process(COMMAND ${CPACK_GROLK_OBJCOPY} --remove-section=.comment --remove-section=.note
                        ${program}
                COMMAND_ERROR_IS_FATAL ANY)

# Makes the folder `folder` with the mode of every installed folder.
function(grolk_make_folder folder)
  file(MAKE_DIRECTORY ${folder})
  file(CHMOD ${folder} DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# Copies `source` to `destination`, compressed by gzip when `compression`
# is GZIP, with the mode of every installed document.
function(grolk_stage_document source destination compression)
  if(compression STREQUAL "GZIP")
    execute_process(COMMAND ${CPACK_GROLK_GZIP} -9nc ${source} OUTPUT_FILE ${destination}
                    COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(COPY_FILE ${source} ${destination})
  endif()
  file(CHMOD ${destination} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

if(CPACK_GENERATOR STREQUAL "RPM")
  set(licences ${staged_prefix}/${CPACK_GROLK_INSTALL_DATADIR}/licenses/grolk)
  grolk_make_folder(${licences})
  file(RENAME ${documents}/LICENSE ${licences}/LICENSE)
  return()
endif()
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

grolk_make_folder(${staged_prefix}/games)
file(RENAME ${program} ${staged_prefix}/games/grolk)
# The binary directory held only the program: leave no empty folder behind.
file(GLOB left_in_bindir ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR}/*)
if(NOT left_in_bindir)
  file(REMOVE_RECURSE ${staged_prefix}/${CPACK_GROLK_INSTALL_BINDIR})
endif()

# The copyright file carries the licence's text.
file(REMOVE ${documents}/LICENSE)
grolk_stage_document(${CPACK_GROLK_DEBIAN_DOCUMENTS}/copyright ${documents}/copyright COPY)
grolk_stage_document(${CPACK_GROLK_DEBIAN_DOCUMENTS}/changelog ${documents}/changelog.Debian.gz GZIP)
grolk_stage_document(${documents}/CHANGELOG.md ${documents}/changelog.gz GZIP)
file(REMOVE ${documents}/CHANGELOG.md)

# The overrides, and the one for a program without checked calls only when
# it has none: lintian reports one it no longer needs (a build whose calls
# the compiler can check, such as the portable one's FD_SET).
set(overrides ${staged_prefix}/share/lintian/overrides)
grolk_make_folder(${staged_prefix}/share/lintian)
grolk_make_folder(${overrides})
grolk_stage_document(${CPACK_GROLK_LINTIAN_OVERRIDES} ${overrides}/grolk COPY)
execute_process(COMMAND ${CPACK_GROLK_NM} -D ${staged_prefix}/games/grolk
                OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "__stack_chk_fail" "" imports "${imports}")
if(NOT imports MATCHES "_chk@")
  file(READ ${CPACK_GROLK_LINTIAN_OVERRIDES}-unchecked-calls unchecked_calls)
  file(APPEND ${overrides}/grolk "${unchecked_calls}")
endif()
