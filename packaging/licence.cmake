# Reads the LICENSE file for Debian's copyright file.

# Reads `file` (a heading, a blank line, the "Copyright (c) YEAR HOLDER"
# line, a blank line, then the licence's text): the year and holder into
# `copyright_var`, and the text into `text_var` as a DEP-5 field's
# continuation lines (each indented by a space, a blank line written " .").
function(grolk_read_licence file copyright_var text_var)
  file(READ ${file} licence)
  if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "Cannot find the copyright line and the licence's text in ${file}")
  endif()
  set(${copyright_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()
