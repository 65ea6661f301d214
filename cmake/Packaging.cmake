# What `cmake --install` puts beside the program and its modules, and the Debian package `cpack -G DEB`
# makes of it. The program finds its modules relative to itself, so any prefix works.

set(_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
# The menu entry starts the program where it was installed (cmake/InstallDesktopEntry.cmake).
install(CODE "set(QUILLSTEAD_ENTRY_SOURCE \"${_linux}/${QUILLSTEAD_APP_ID}.desktop\")
  set(QUILLSTEAD_ENTRY_STAGED \"${PROJECT_BINARY_DIR}/packaging/installed/${QUILLSTEAD_APP_ID}.desktop\")
  set(QUILLSTEAD_ENTRY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QUILLSTEAD_ENTRY_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
# Its homepage line is left out when the build has no public web address.
set(_metainfo_template ${_linux}/${QUILLSTEAD_APP_ID}.metainfo.xml.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_metainfo_template})
file(READ ${_metainfo_template} _metainfo)
if(NOT QUILLSTEAD_PUBLIC_WEB_ADDRESS)
  string(REGEX REPLACE "[ ]*<url type=\"homepage\">[^\n]*\n" "" _metainfo "${_metainfo}")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/${QUILLSTEAD_APP_ID}.metainfo.xml CONTENT "${_metainfo}" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUILLSTEAD_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, compressed as Debian's man pages are (-n: the same bytes from every build).
set(_manual ${PROJECT_BINARY_DIR}/packaging/quillstead.1)
add_custom_command(OUTPUT ${_manual}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${_linux}/quillstead.1 ${_manual}
  COMMAND gzip -9nf ${_manual}
  DEPENDS ${_linux}/quillstead.1 VERBATIM)
add_custom_target(quillstead_manual ALL DEPENDS ${_manual}.gz)
install(FILES ${_manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icons are the brand mark: as it is for the scalable size, drawn at build time for the fixed ones.
set(_brand_mark ${PROJECT_SOURCE_DIR}/ui/resources/BrandIcon.svg)
set(_hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${_brand_mark} DESTINATION ${_hicolor}/scalable/apps RENAME ${QUILLSTEAD_APP_ID}.svg)
find_program(QUILLSTEAD_RSVG_CONVERT rsvg-convert)
if(QUILLSTEAD_RSVG_CONVERT)
  set(_icons)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(_folder ${PROJECT_BINARY_DIR}/icons/${size}x${size}/apps)
    set(_png ${_folder}/${QUILLSTEAD_APP_ID}.png)
    add_custom_command(OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
      COMMAND ${QUILLSTEAD_RSVG_CONVERT} --width ${size} --height ${size} --output ${_png} ${_brand_mark}
      DEPENDS ${_brand_mark} VERBATIM)
    list(APPEND _icons ${_png})
    install(FILES ${_png} DESTINATION ${_hicolor}/${size}x${size}/apps)
  endforeach()
  add_custom_target(quillstead_icons ALL DEPENDS ${_icons})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the scalable icon is installed")
endif()

# The package's maintainer, "Name <address>": a packager sets it; by default the support address. With
# neither, cpack stops and says so (an own build needs none).
set(QUILLSTEAD_PACKAGE_MAINTAINER "" CACHE STRING "The Debian package's maintainer, as Name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillstead)
set(CPACK_PACKAGE_VENDOR Quillstead)
if(QUILLSTEAD_PACKAGE_MAINTAINER)
  set(CPACK_PACKAGE_CONTACT "${QUILLSTEAD_PACKAGE_MAINTAINER}")
elseif(QUILLSTEAD_SUPPORT_EMAIL)
  set(CPACK_PACKAGE_CONTACT "Quillstead <${QUILLSTEAD_SUPPORT_EMAIL}>")
else()
  set(CPACK_PACKAGE_CONTACT "")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop assistant you talk to by typing or speaking")
# Lines of at most 80 characters, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "You chat with the assistant, Ondi, by typing or by holding a hot key and"
  "speaking. Ondi drafts mail and messages, creates events, reminders and files,"
  "and waits for your approval before anything is sent. Dictation types what you"
  "say into any application.")
# No Homepage field without a public web address.
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUILLSTEAD_PUBLIC_WEB_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLSTEAD_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened by name at run time, so the computed dependencies miss them; each has a fallback without it.
# The fonts are the ones the design registers; xdg-utils answers who handles quillstead:// links; under
# Wayland the window needs Qt's Wayland plugin and dictation pastes through wl-copy.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libxtst6, libopus0, libtesseract5, tesseract-ocr-eng, libpocketsphinx3, pocketsphinx-en-us, libsecret-1-0, fonts-inter, fonts-jetbrains-mono, fonts-material-design-icons-iconfont, xdg-utils, qt6-image-formats-plugins, qt6-wayland, wl-clipboard")
# cpack's own steps (packaging/linux): the maintainer checked before anything is installed, the files
# only the package has, and the package made again without the ldconfig scripts CPack adds.
set(CPACK_PROJECT_CONFIG_FILE ${_linux}/PackageMaintainer.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${_linux}/DebianFiles.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${_linux}/WithoutLdconfig.cmake)
include(CPack)
