# The RPM package that CPack builds beside the Debian one (`cpack -G RPM`):
# the program in /usr/bin, as RPM-based systems keep games, the licence's
# name, the changelog made from Debian's, and only the package's own
# folders in its file list.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
# The project's description, begun with a capital as a summary is.
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 first_letter)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 rest_of_description)
string(TOUPPER "${first_letter}" first_letter)
set(CPACK_RPM_PACKAGE_SUMMARY "${first_letter}${rest_of_description}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${GROLK_MAINTAINER}")
grolk_write_rpm_changelog(${CMAKE_CURRENT_BINARY_DIR}/changelog ${CPACK_RPM_PACKAGE_RELEASE}
                          ${CMAKE_CURRENT_BINARY_DIR}/rpm_changelog)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm_changelog)
# The folders of the man pages and of the shells belong to the system.
set(rpm_data_dir ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR})
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6
    ${rpm_data_dir}/bash-completion ${rpm_data_dir}/bash-completion/completions
    ${rpm_data_dir}/zsh ${rpm_data_dir}/zsh/vendor-completions
    ${rpm_data_dir}/fish ${rpm_data_dir}/fish/vendor_completions.d)
