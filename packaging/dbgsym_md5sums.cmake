# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS). CMake 3.25 writes the
# debug-symbols package's md5sums with the absolute paths of its staging folder: wrong for the
# installed files (debsums cannot check them) and different in every build folder, so the
# package would not be reproducible. The .ddeb is made again with the paths relative to the
# root, as dpkg expects, every time stamp SOURCE_DATE_EPOCH when that is set.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/md5sums" sums)
  string(REGEX REPLACE "  /[^\n]*-dbgsym/" "  " sums "${sums}")
  file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find "${tree}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
