# Run by CPack on the staged package (CPACK_PRE_BUILD_SCRIPTS): moves the private module from
# usr/lib/duetto-meetings to usr/lib/<multiarch>/duetto-meetings, the place of a private module
# that needs no ldconfig (CPack adds ldconfig calls for anything in usr/lib or one folder below
# it, which lintian rejects and which leaves a removed package in state "rc"). The old place
# stays as a link, which duetto-agenda follows.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib")
if(IS_DIRECTORY "${stage}/duetto-meetings" AND NOT IS_SYMLINK "${stage}/duetto-meetings")
  file(MAKE_DIRECTORY "${stage}/${CPACK_DUETTO_MULTIARCH}")
  file(RENAME "${stage}/duetto-meetings" "${stage}/${CPACK_DUETTO_MULTIARCH}/duetto-meetings")
  file(CREATE_LINK "${CPACK_DUETTO_MULTIARCH}/duetto-meetings" "${stage}/duetto-meetings" SYMBOLIC)
endif()
