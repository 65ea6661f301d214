# Read by cpack before it installs anything (CPACK_PROJECT_CONFIG_FILE), after any -D it was given: a
# package needs a maintainer, "Name <address>", and none is made up for it.
set(_maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
if(NOT _maintainer)
  set(_maintainer "${CPACK_PACKAGE_CONTACT}")
endif()
if(NOT _maintainer)
  message(FATAL_ERROR "The package has no maintainer: set QUILLSTEAD_PACKAGE_MAINTAINER=\"Name <address>\" "
                      "when configuring, or run cpack -D CPACK_PACKAGE_CONTACT=\"Name <address>\". The support "
                      "address (QUILLSTEAD_SUPPORT_EMAIL), which would stand in, is not set either.")
endif()
if(NOT _maintainer MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "The package's maintainer \"${_maintainer}\" (QUILLSTEAD_PACKAGE_MAINTAINER, or "
                      "CPACK_PACKAGE_CONTACT given to cpack) must read \"Name <address>\"")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${_maintainer}")
