# The RPM package that CPack builds beside the Debian one (`cpack -G RPM`):
# the program in /usr/bin, as RPM-based systems keep games, the licence's
# name, the changelog made from Debian's, and only the package's own
# folders in its file list.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_SUMMARY "Terminal program that recites endless nonsense poetry")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${GROLK_MAINTAINER}")
grolk_write_rpm_changelog(${CMAKE_CURRENT_BINARY_DIR}/changelog ${CPACK_RPM_PACKAGE_RELEASE}
                          ${CMAKE_CURRENT_BINARY_DIR}/rpm_changelog)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm_changelog)
# The folders of the man pages and of the shells belong to the system.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man6
    /usr/share/bash-completion /usr/share/bash-completion/completions
    /usr/share/zsh /usr/share/zsh/vendor-completions
    /usr/share/fish /usr/share/fish/vendor_completions.d)
