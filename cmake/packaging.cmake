# The Debian package: cpack -G DEB in the build directory (scripts/package.sh builds, installs,
# checks and purges it).

# What only Wayland sessions need, so Recommends rather than Depends: wl-copy (wl-clipboard)
# serves the copied code after exit there, as our own keeper does on X11, and qt6-wayland is
# Qt's Wayland platform. One list, one place.
set(HUEVANE_DEB_RECOMMENDS wl-clipboard qt6-wayland)
# Beyond the libraries the shlibs helper finds: the window's Japanese faces stand in for the
# layout's with IPA Gothic.
set(HUEVANE_DEB_DEPENDS fonts-ipafont-gothic)

set(CPACK_PACKAGE_NAME huevane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Huevane developers")
set(CPACK_PACKAGE_CONTACT "Huevane developers <huevane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose a screen colour and copy its web colour code")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://huevane.example.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The first line is the summary; the rest, indented by one space, the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
 Huevane is a small window for composing a screen colour and getting its web
 colour code, such as #FF8000. Three sliders set red, green and blue, sixteen
 preset swatches pick a basic colour, and holding Dark or Bright steps the whole
 colour down or up. Clipboard copies the code as plain text, which stays
 pasteable after Huevane is closed.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN HUEVANE_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN HUEVANE_DEB_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

set(CPACK_GENERATOR DEB)
include(CPack)
