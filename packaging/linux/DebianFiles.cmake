# Run by cpack on its staging folder before the package is made (CPACK_PRE_BUILD_SCRIPTS): the files only
# the package has. The copyright file and the changelog Debian wants in /usr/share/doc/<package>, and
# lintian's overrides. The changelog names the maintainer (PackageMaintainer.cmake), which a packager may
# give cpack itself, so they are written here rather than by the build.
set(_name "${CPACK_DEBIAN_PACKAGE_NAME}")
if(NOT _name)
  string(TOLOWER "${CPACK_PACKAGE_NAME}" _name)
endif()
set(_prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(_doc "${_prefix}/share/doc/${_name}")
set(_overrides "${_prefix}/share/lintian/overrides")
configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright" "${_doc}/copyright" COPYONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/lintian-overrides" "${_overrides}/${_name}" COPYONLY)

set(QUILLSTEAD_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(QUILLSTEAD_PACKAGE_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.in" "${_doc}/changelog.Debian" @ONLY)
file(REMOVE "${_doc}/changelog.Debian.gz")
# -n: no name or time in the header, so the same changelog always compresses to the same bytes.
execute_process(COMMAND gzip -9n "${_doc}/changelog.Debian" COMMAND_ERROR_IS_FATAL ANY)

set(_readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${_doc}/copyright" "${_doc}/changelog.Debian.gz" "${_overrides}/${_name}" PERMISSIONS ${_readable})
file(CHMOD "${_doc}" "${_overrides}" "${_prefix}/share/lintian"
     PERMISSIONS ${_readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
