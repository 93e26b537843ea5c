# `make package`: a Debian package of the program, built by CPack's DEB generator from the install
# rules (the program, its menu entry, its icons) and the AppStream metadata below.

# Change together with the project's VERSION.
set(MELVORA_RELEASE_DATE "2026-12-12")
set(MELVORA_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING
  "SPDX expression of the program's licence, for the AppStream metadata")
set(MELVORA_SCREENSHOT_URL "https://melvora.example/screenshots/melvora.png" CACHE STRING
  "Where docs/melvora.png is published, for the AppStream metadata")

# AppStream metadata, which software centres read. Only the package carries it (its component is
# left out of a plain `cmake --install`), so an installation under a prefix stays the tree of
# program, menu entry and icons that tools/check-install-tree expects.
set(melvora_metainfo ${PROJECT_BINARY_DIR}/dist/io.github.melvora.melvora.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/dist/io.github.melvora.melvora.metainfo.xml.in
  ${melvora_metainfo} @ONLY)
install(FILES ${melvora_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT metainfo EXCLUDE_FROM_ALL)
# The project's own rules and, explicitly, the metadata: one package from both.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};metainfo;/")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME melvora)
set(CPACK_PACKAGE_VENDOR "Melvora")
set(CPACK_PACKAGE_CONTACT "Melvora maintainers <melvora@melvora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "finds songs on KuGou, downloads them as MP3 files and plays them")
# The long description below the summary, in lines a package manager shows as they are.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Melvora searches the KuGou music service for a song title or a singer's name"
  "and lists the hits. A double-clicked song is downloaded as an MP3 file, an"
  "unfinished download resumed on request, and played. The desktop's media"
  "controls pause, resume and stop it (MPRIS).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Worked out by dpkg-shlibdeps from the libraries the program links: Qt 6, libcurl, libmpg123,
# SDL2, ICU, PCRE2, xcb.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts are Chinese; without a CJK font they show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei")

include(CPack)

if(BUILD_TESTING)
  # The package of this build, made into a scratch folder and checked as `make package`'s is.
  # Without dpkg-dev, appstream or desktop-file-utils (tools/install-deps brings them) the test
  # fails and says so.
  set(melvora_package_check_dir ${PROJECT_BINARY_DIR}/package-check)
  add_test(NAME package_contents
    COMMAND sh -c "\"$1\" --config \"$2\" -B \"$3\" >\"$3.log\" 2>&1 || { cat \"$3.log\"; exit 1; }; exec \"$4\" \"$3/melvora_$5_amd64.deb\""
      package_contents ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}/CPackConfig.cmake
      ${melvora_package_check_dir} ${PROJECT_SOURCE_DIR}/tools/check-package ${PROJECT_VERSION})
  set_tests_properties(package_contents PROPERTIES LABELS app TIMEOUT 300)
endif()
