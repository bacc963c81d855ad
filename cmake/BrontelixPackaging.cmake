# What a desktop needs besides the two programs (installed by src/app): the launcher, AppStream
# metainfo, the icon in the hicolor theme, the man pages; and the Debian package built by CPack
# from the same install rules (`cpack -G DEB` in the build folder).

# The launcher's name is the one the window gives Qt (setDesktopFileName("brontelix")), so that
# desktops match the running window to it; the AppStream component names it as its launchable.
set(BRONTELIX_APP_ID "io.github.brontelix.Brontelix")
set(BRONTELIX_DESKTOP_FILE "${PROJECT_SOURCE_DIR}/resources/brontelix.desktop")
set(BRONTELIX_METAINFO_FILE "${PROJECT_SOURCE_DIR}/resources/${BRONTELIX_APP_ID}.metainfo.xml")
install(FILES "${BRONTELIX_DESKTOP_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${BRONTELIX_METAINFO_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the SVG as it is, and PNG sizes rendered from it at build time by Qt's own SVG
# renderer, for the desktops and menus that do not draw SVG icons.
set(icon_svg "${PROJECT_SOURCE_DIR}/resources/icons/brontelix.svg")
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_dir "${PROJECT_BINARY_DIR}/icons/hicolor")
add_executable(brontelix-render-icon "${PROJECT_SOURCE_DIR}/resources/render_icon.cpp")
target_link_libraries(brontelix-render-icon PRIVATE Qt6::Gui Qt6::Svg)
set(icon_pngs "")
foreach(size IN LISTS icon_sizes)
  list(APPEND icon_pngs "${icon_dir}/${size}x${size}/apps/brontelix.png")
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
  COMMAND brontelix-render-icon "${icon_svg}" "${icon_dir}" ${icon_sizes}
  DEPENDS brontelix-render-icon "${icon_svg}"
  COMMENT "Rendering the program's icon in ${icon_sizes} pixels"
  VERBATIM)
add_custom_target(brontelix-icons ALL DEPENDS ${icon_pngs})
install(FILES "${icon_svg}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS icon_sizes)
  install(FILES "${icon_dir}/${size}x${size}/apps/brontelix.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages, compressed as Debian installs them (man reads both forms).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(BRONTELIX_MAN_PAGES brontelix.1 brontelix-cli.1)
set(man_gz "")
foreach(page IN LISTS BRONTELIX_MAN_PAGES)
  set(out "${PROJECT_BINARY_DIR}/man/${page}")
  add_custom_command(OUTPUT "${out}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/man/${page}" "${out}"
    COMMAND "${GZIP_PROGRAM}" -9nf "${out}"
    DEPENDS "${PROJECT_SOURCE_DIR}/man/${page}"
    VERBATIM)
  list(APPEND man_gz "${out}.gz")
endforeach()
add_custom_target(brontelix-man ALL DEPENDS ${man_gz})
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. Its library dependencies come from dpkg-shlibdeps; what the programs load
# as Qt plugins rather than link (the SVG icon engine for every icon of the window) is named here.
set(BRONTELIX_PACKAGE_MAINTAINER "The Brontelix developers <brontelix@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brontelix)
set(CPACK_PACKAGE_VENDOR "The Brontelix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds the large files in a folder and its subfolders")
# Debian's long description: lines of under 80 columns (no ";": this is a CMake list).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Brontelix lists every file of at least a given size in a folder and its\n"
  "subfolders while it searches, with a running count and total, optional date\n"
  "filters and a deletion-risk colour for each file. The list can be sorted and\n"
  "exported to text or HTML. The window speaks English, Russian, German,\n"
  "Ukrainian, Belarusian and Polish. brontelix-cli runs the same search from the\n"
  "command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRONTELIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The file-type icons come from the MIME database and the icon theme; the texts of Qt's own
# buttons and menus from its translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, shared-mime-info, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
