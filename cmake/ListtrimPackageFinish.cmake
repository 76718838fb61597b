# Run by cpack on the package's files once they are staged, before it packs
# them: what Debian's own packaging tools would do besides. Gets
# CPACK_TEMPORARY_INSTALL_DIRECTORY from cpack and CPACK_LISTTRIM_* from
# ListtrimPackage.cmake.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# The programs without the compiler's name and version in a .comment
# section, which the C runtime's start files bring in whatever the flags.
foreach(program IN LISTS CPACK_LISTTRIM_PROGRAMS)
  execute_process(COMMAND ${CPACK_LISTTRIM_OBJCOPY} --remove-section=.comment ${root}/${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Lintian's spelling checks know English words only: the override names the
# German ones it takes for misspellings.
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${CPACK_LISTTRIM_LINTIAN_OVERRIDES} ${root}/share/lintian/overrides/listtrim)
