# The shipped program is built as Debian builds its packages: with the flags
# dpkg-buildflags gives when every hardening feature is on (fortify, stack
# protector, format checks, relro and bindnow; PIE is GCC's default on
# Debian). The build type keeps its say over optimisation and debug
# information, so -O and -g are left out, and so is -ffile-prefix-map, which
# changes nothing in a stripped program without __FILE__ but would give every
# checkout compiled objects of its own. Debug builds go without, as fortify
# needs an optimised build, and so do the sanitizer and fuzzer builds.
option(LISTTRIM_DEBIAN_FLAGS "Build with the hardening flags of dpkg-buildflags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT LISTTRIM_DEBIAN_FLAGS OR LISTTRIM_SANITIZER OR LISTTRIM_FUZZ
   OR CMAKE_BUILD_TYPE STREQUAL "Debug" OR CMAKE_BUILD_TYPE STREQUAL "")
  return()
endif()
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "No dpkg-buildflags (Debian's dpkg-dev): built without Debian's hardening flags")
  return()
endif()

foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*)$")
  if(kind STREQUAL "LDFLAGS")
    add_link_options(${flags})
  else()
    add_compile_options(${flags})
  endif()
endforeach()
