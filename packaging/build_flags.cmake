# The flags of a program to ship: no build folder's path in what the build
# makes, and the hardening Debian builds its packages with, each where the
# caller's CXXFLAGS and LDFLAGS do not already set it.

# The feature that the compiler or linker flag `flag` sets, into
# `feature_var`: a macro's name for its definition, one name for each
# family of flags of which the last given wins, else the flag itself.
function(grolk_flag_feature flag feature_var)
  string(REGEX REPLACE "^-D([A-Za-z0-9_]+)(=.*)?$" "-D\\1" feature "${flag}")
  string(REGEX REPLACE "^-f(no-)?(stack-protector|stack-clash-protection|cf-protection).*$" "-f\\2"
         feature "${feature}")
  set(${feature_var} "${feature}" PARENT_SCOPE)
endfunction()

# Drops from the list `flags_var` each flag whose feature the caller's own
# flags, the string `caller_flags`, already set, so that a distribution's
# build (dh, %cmake) gets its flags once and as it chose them.
function(grolk_drop_caller_features flags_var caller_flags)
  separate_arguments(caller_flags UNIX_COMMAND "${caller_flags}")
  set(caller_features "")
  foreach(flag IN LISTS caller_flags)
    grolk_flag_feature("${flag}" feature)
    list(APPEND caller_features "${feature}")
  endforeach()
  set(kept "")
  foreach(flag IN LISTS ${flags_var})
    grolk_flag_feature("${flag}" feature)
    if(NOT feature IN_LIST caller_features)
      list(APPEND kept "${flag}")
    endif()
  endforeach()
  set(${flags_var} "${kept}" PARENT_SCOPE)
endfunction()

# Debug information names the sources and the build folder relative to
# themselves, so that two build folders make the same program. GCC tries
# the maps given last first: the build folder, which may lie inside the
# sources, comes after them. Clang tries them in the order of their names,
# the sources first, so it is given the compilation folder outright.
set(path_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
grolk_drop_caller_features(path_maps "${CMAKE_CXX_FLAGS}")
add_compile_options(${path_maps})
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-ffile-compilation-dir=.)
endif()

# Sanitizers and WebAssembly bring protections of their own and take none
# of these.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR EMSCRIPTEN)
  set(hardening_default OFF)
else()
  set(hardening_default ON)
endif()
option(GROLK_HARDENING
       "Build hardened: stack protector, _FORTIFY_SOURCE, full RELRO, PIE (off under sanitizers and for the web)"
       ${hardening_default})
if(NOT GROLK_HARDENING)
  return()
endif()

# Windows (MinGW-w64): the stack protector, which needs its library at link
# time too, and _FORTIFY_SOURCE; address-space randomisation, with 64-bit
# addresses, and no execution of data come from the image's flags. Windows
# has no RELRO and no -z options.
if(WIN32)
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va
                   -Wl,--nxcompat)
  return()
endif()

# Debian's hardening flags of `kind` (CPPFLAGS, CXXFLAGS or LDFLAGS) into
# `out_var`, every hardening feature on, without the optimisation, debug
# and path-map flags that the build type and the maps above already set.
function(grolk_dpkg_buildflags program kind out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
            "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
            ${program} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O).*|^-f(file|debug|macro)-prefix-map=")
  set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  grolk_dpkg_buildflags(${DPKG_BUILDFLAGS} CPPFLAGS preprocessor_flags)
  grolk_dpkg_buildflags(${DPKG_BUILDFLAGS} CXXFLAGS compile_flags)
  grolk_dpkg_buildflags(${DPKG_BUILDFLAGS} LDFLAGS link_flags)
else()
  set(preprocessor_flags -D_FORTIFY_SOURCE=2)
  set(compile_flags -fstack-protector-strong)
  set(link_flags -Wl,-z,relro -Wl,-z,now)
endif()

grolk_drop_caller_features(preprocessor_flags "${CMAKE_CXX_FLAGS}")
grolk_drop_caller_features(compile_flags "${CMAKE_CXX_FLAGS}")
grolk_drop_caller_features(link_flags "${CMAKE_EXE_LINKER_FLAGS}")
# _FORTIFY_SOURCE needs the optimiser, and warns in an unoptimised build.
set(fortify_flags ${preprocessor_flags})
list(FILTER fortify_flags INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER preprocessor_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
add_compile_options(${preprocessor_flags} ${compile_flags}
                    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${fortify_flags}>")
add_link_options(${link_flags})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
