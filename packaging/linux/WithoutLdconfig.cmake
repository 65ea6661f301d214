# Run by cpack once the package is made (CPACK_POST_BUILD_SCRIPTS). CPack gives a package holding a shared
# object in /usr/lib, or in a folder right below it, a postinst and a postrm that run ldconfig. The modules
# in /usr/lib/quillstead are opened by their path, never looked up on the library path, so the package is
# made again without the two. A script with anything else in it is kept.
find_program(_dpkg_deb dpkg-deb REQUIRED)
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  set(_tree "${CPACK_TOPLEVEL_DIRECTORY}/without-ldconfig")
  file(REMOVE_RECURSE "${_tree}")
  execute_process(COMMAND "${_dpkg_deb}" --raw-extract "${_deb}" "${_tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(_dropped "")
  foreach(_script postinst postrm)
    set(_path "${_tree}/DEBIAN/${_script}")
    if(EXISTS "${_path}")
      file(READ "${_path}" _text)
      if(_text MATCHES "^#!/bin/sh\n\nset -e\n\nif \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n\tldconfig\nfi\n$")
        file(REMOVE "${_path}")
        list(APPEND _dropped ${_script})
      endif()
    endif()
  endforeach()
  if(_dropped)
    execute_process(COMMAND "${_dpkg_deb}" --root-owner-group -Zgzip --build "${_tree}" "${_deb}" OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${_tree}")
endforeach()
