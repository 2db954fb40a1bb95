# The Debian package: cpack -G DEB in the build directory (scripts/package.sh builds, installs,
# checks and purges it).

# wl-copy (wl-clipboard) serves the copied code after exit on Wayland, as our own keeper does
# on X11; only Wayland sessions need it, so it is recommended. qt6-wayland is a dependency:
# without Qt's Wayland platform Huevane runs as an X client on a Wayland desktop, where not
# every compositor passes the copied code on to Wayland programs after exit. One list each,
# one place.
set(HUEVANE_DEB_RECOMMENDS wl-clipboard)
# Beyond the libraries the shlibs helper finds: the window's Japanese faces stand in for the
# layout's with IPA Gothic, and Qt's Wayland platform (above).
set(HUEVANE_DEB_DEPENDS fonts-ipafont-gothic qt6-wayland)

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
# The long description only: CPack puts the summary above it as the synopsis line and indents
# each line by one space. Lines stay within 80 columns once indented.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Huevane is a small window for composing a screen colour and getting its web
colour code, such as #FF8000. Three sliders set red, green and blue, sixteen
preset swatches pick a basic colour, and holding Dark or Bright steps the whole
colour down or up. Clipboard copies the code as plain text, which stays
pasteable after Huevane is closed.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN HUEVANE_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN HUEVANE_DEB_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

# What lintian may still say, none of it an error or a warning (scripts/package.sh fails on
# those):
# - I: binary-has-unneeded-section .comment: CPack strips with plain strip, which keeps the
#   compiler's version note; it costs a few dozen bytes and nothing at run time.
# - I: hardening-no-bindnow: lazy binding is Debian's default too; binding every Qt symbol at
#   load would add to the start-up time the benchmarks measure.
# - I: hardening-no-fortify-functions: the build uses the project's own flags, not
#   dpkg-buildflags; the sanitizer builds check the same calls more closely than fortify does.
# The same bytes from the same sources: every member carries the time of the last commit
# (cpack-project.cmake); the modes are fixed in reproducible.cmake.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-project.cmake)
set(CPACK_HUEVANE_SOURCE_DIR ${PROJECT_SOURCE_DIR})

set(CPACK_GENERATOR DEB)
include(CPack)
