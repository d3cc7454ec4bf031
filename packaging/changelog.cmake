# Reads the upstream changelog, CHANGELOG.md, whose releases are headed
# "## 1.0 (2026-12-25)", newest first, and writes a package's changelog
# from it in Debian's or RPM's form.

# A release's heading, with its version, year, month and day as matches.
set(GROLK_RELEASE_HEADING "^## ([0-9][0-9A-Za-z.~+]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")

# Seconds since 1970-01-01 UTC of the midnight (UTC) that begins the day
# `year`-`month`-`day` into `epoch_var`, and that day's weekday (0 for
# Sunday) into `weekday_var`. Days are counted from the civil date by whole
# 400-year eras of 146097 days each.
function(grolk_date_epoch year month day epoch_var weekday_var)
  # A year that starts in March puts the leap day last.
  math(EXPR month "${month} + 0")
  if(month LESS 3)
    math(EXPR year "${year} - 1")
    math(EXPR month_from_march "${month} + 9")
  else()
    math(EXPR month_from_march "${month} - 3")
  endif()
  math(EXPR year_of_era "${year} % 400")
  math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${year} / 400 * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400")
  # 1970-01-01 was a Thursday.
  math(EXPR weekday "(${days} + 4) % 7")
  set(${epoch_var} ${epoch} PARENT_SCOPE)
  set(${weekday_var} ${weekday} PARENT_SCOPE)
endfunction()

# The releases of the changelog `file`, newest first, into `releases_var`:
# a list of "version|year|month|day" items.
function(grolk_read_releases file releases_var)
  file(STRINGS ${file} headings REGEX "^## ")
  set(releases "")
  foreach(heading IN LISTS headings)
    if(NOT heading MATCHES "${GROLK_RELEASE_HEADING}")
      message(FATAL_ERROR "Cannot read the release heading '${heading}' of ${file}: "
                          "it is written \"## 1.0 (2026-12-25)\"")
    endif()
    list(APPEND releases "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}|${CMAKE_MATCH_4}")
  endforeach()
  if(NOT releases)
    message(FATAL_ERROR "${file} has no release heading such as \"## 1.0 (2026-12-25)\"")
  endif()
  set(${releases_var} "${releases}" PARENT_SCOPE)
endfunction()

# From one item of grolk_read_releases, sets release_version, release_year,
# release_month, release_day, release_epoch (the midnight that begins its
# day, in seconds since 1970) and release_weekday (0 for Sunday).
macro(grolk_unpack_release release)
  string(REPLACE "|" ";" release_fields "${release}")
  list(GET release_fields 0 release_version)
  list(GET release_fields 1 release_year)
  list(GET release_fields 2 release_month)
  list(GET release_fields 3 release_day)
  grolk_date_epoch(${release_year} ${release_month} ${release_day} release_epoch release_weekday)
endmacro()

# Reads the newest release of the changelog `file`: its version into
# `version_var` and the midnight that begins its day, in seconds since
# 1970, into `epoch_var`.
function(grolk_read_changelog file version_var epoch_var)
  grolk_read_releases(${file} releases)
  list(GET releases 0 newest)
  grolk_unpack_release("${newest}")
  set(${version_var} ${release_version} PARENT_SCOPE)
  set(${epoch_var} ${release_epoch} PARENT_SCOPE)
endfunction()

# Writes a package's changelog into `output`: for every release of the
# changelog `file`, newest first, one entry by `maintainer` ("Name
# <address>") for the package `version-revision`, dated that release's day.
# `form` is DEBIAN (Debian's changelog) or RPM (the %changelog of an RPM package).
function(grolk_write_package_changelog form file revision maintainer output)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  grolk_read_releases(${file} releases)
  set(text "")
  foreach(release IN LISTS releases)
    grolk_unpack_release("${release}")
    list(GET weekdays ${release_weekday} weekday)
    math(EXPR month_index "${release_month} - 1")
    list(GET months ${month_index} month)
    # Entries stand a blank line apart.
    if(text)
      string(APPEND text "\n")
    endif()
    if(form STREQUAL "DEBIAN")
      string(APPEND text
           "${PROJECT_NAME} (${release_version}-${revision}) unstable; urgency=medium\n\n"
           "  * Upstream release ${release_version}.\n\n"
           " -- ${maintainer}  ${weekday}, ${release_day} ${month} ${release_year} 00:00:00 +0000\n")
    else()
      string(APPEND text
           "* ${weekday} ${month} ${release_day} ${release_year} ${maintainer} - "
           "${release_version}-${revision}\n"
           "- Upstream release ${release_version}.\n")
    endif()
  endforeach()
  file(WRITE ${output} "${text}")
endfunction()
