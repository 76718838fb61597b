# Removes what `cmake --install BUILD_DIR --prefix PREFIX` puts in place, under
# DESTDIR as the install does with that in its environment, and the folders
# named listtrim that this leaves empty.
# Usage: cmake -D BUILD_DIR=build -D PREFIX=/usr/local [-D DESTDIR=...]
#              -P ListtrimUninstall.cmake
#
# Which files those are, the install itself says: done once more into a
# scratch folder, it lists them in BUILD_DIR/install_manifest.txt, each
# without DESTDIR, whatever an install before wrote there.
if(NOT BUILD_DIR OR NOT PREFIX)
  message(FATAL_ERROR "Usage: cmake -D BUILD_DIR=... -D PREFIX=... -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(build "${BUILD_DIR}" ABSOLUTE)
string(RANDOM LENGTH 12 suffix)
set(scratch "${build}/uninstall-${suffix}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${scratch}
                        ${CMAKE_COMMAND} --install ${build} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
file(REMOVE_RECURSE "${scratch}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not list what the install puts in place (${status})")
endif()
file(STRINGS "${build}/install_manifest.txt" files)

set(folders "")
foreach(file IN LISTS files)
  set(installed "${DESTDIR}${file}")
  if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
    message(STATUS "Removing: ${installed}")
    file(REMOVE "${installed}")
  endif()
  get_filename_component(folder "${installed}" DIRECTORY)
  while(folder MATCHES "/listtrim$")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing: ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
