# The RPM package that CPack builds beside the Debian one (`cpack -G RPM`):
# the program in the configured binary folder (/usr/bin by default, as
# RPM-based systems keep games), the licence's name and file, a changelog
# entry by the maintainer for each upstream release, only the package's own
# folders in its file list, and the same bytes from every build with the
# same SOURCE_DATE_EPOCH.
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
# Every file's time, and the build's, is SOURCE_DATE_EPOCH (which
# cpack_options.cmake sets), and the build host is no machine's name.
string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
       "%define packager ${GROLK_MAINTAINER}\n"
       "%define _buildhost reproducible\n"
       "%define source_date_epoch_from_changelog 0\n"
       "%define clamp_mtime_to_source_date_epoch 1\n"
       "%define use_source_date_epoch_as_buildtime 1")
grolk_write_package_changelog(RPM ${changelog} ${CPACK_RPM_PACKAGE_RELEASE} "${GROLK_MAINTAINER}"
                              ${CMAKE_CURRENT_BINARY_DIR}/rpm_changelog)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm_changelog)
set(rpm_data_dir ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR})
# The staging script moves the licence there.
set(CPACK_RPM_USER_FILELIST "%license ${rpm_data_dir}/licenses/grolk/LICENSE")
# The binary folder (also when it is games), the folders of the man pages,
# the licences and the shells belong to the system.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6
    ${rpm_data_dir}/licenses
    ${rpm_data_dir}/bash-completion ${rpm_data_dir}/bash-completion/completions
    ${rpm_data_dir}/zsh ${rpm_data_dir}/zsh/vendor-completions
    ${rpm_data_dir}/fish ${rpm_data_dir}/fish/vendor_completions.d)
