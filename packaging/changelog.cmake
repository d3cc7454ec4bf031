# Reads Debian's changelog: the version and the time of its newest entry.

# Seconds since 1970-01-01 UTC of a changelog trailer's date, written as
# "Fri, 25 Dec 2026 12:00:00 +0000", into `out_var`. Days are counted from
# the civil date by whole 400-year eras of 146097 days each.
function(grolk_changelog_date_epoch date out_var)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT date MATCHES "^[A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "Cannot read the changelog's date '${date}'")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  if(month LESS 0)
    message(FATAL_ERROR "Cannot read the month of the changelog's date '${date}'")
  endif()
  # A year that starts in March puts the leap day last.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month_from_march "${month} + 10")
  else()
    math(EXPR month_from_march "${month} - 2")
  endif()
  math(EXPR year_of_era "${year} % 400")
  math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${year} / 400 * 146097 + ${day_of_era} - 719468")
  # The local time less the zone's offset east of UTC.
  math(EXPR local_time
       "${days} * 86400 + (${CMAKE_MATCH_4} * 60 + ${CMAKE_MATCH_5}) * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 60 + ${CMAKE_MATCH_9}) * 60")
  math(EXPR epoch "${local_time} - ${offset}")
  set(${out_var} ${epoch} PARENT_SCOPE)
endfunction()

# A changelog entry's heading, "grolk (1.0) unstable; urgency=medium",
# with its version as the first match.
set(GROLK_CHANGELOG_HEADING "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")

# Reads the newest entry of the changelog `file`: its version into
# `version_var` and the time of its trailer, in seconds since 1970, into
# `epoch_var`.
function(grolk_read_changelog file version_var epoch_var)
  file(STRINGS ${file} headings REGEX "^[a-z0-9][a-z0-9.+-]* \\(")
  file(STRINGS ${file} trailers REGEX "^ -- ")
  list(GET headings 0 newest_heading)
  list(GET trailers 0 newest_trailer)
  if(NOT newest_heading MATCHES "${GROLK_CHANGELOG_HEADING}")
    message(FATAL_ERROR "Cannot read the version of the changelog's entry '${newest_heading}'")
  endif()
  set(${version_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  if(NOT newest_trailer MATCHES "^ -- .+  ([A-Z][a-z][a-z], .+)$")
    message(FATAL_ERROR "Cannot read the date of the changelog's trailer '${newest_trailer}'")
  endif()
  grolk_changelog_date_epoch("${CMAKE_MATCH_1}" epoch)
  set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()

# Writes the Debian changelog `file` as an RPM changelog into `output`: each
# entry, newest first, as "* Fri Dec 25 2026 Name <address> - 1.0-1" (the
# version and the package's `release`) followed by its items as "- " lines.
function(grolk_write_rpm_changelog file release output)
  file(STRINGS ${file} lines)
  set(rpm_changelog "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${GROLK_CHANGELOG_HEADING}")
      set(version ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), +([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      string(APPEND rpm_changelog
             "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
             "${CMAKE_MATCH_1} - ${version}-${release}\n${items}\n")
      set(items "")
    endif()
  endforeach()
  string(STRIP "${rpm_changelog}" rpm_changelog)
  file(WRITE ${output} "${rpm_changelog}\n")
endfunction()
