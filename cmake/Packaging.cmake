# `make package`: the installed game (cmake/Install.cmake) as a Debian package and a tarball in
# build/packages/. The package depends on the libraries dpkg-shlibdeps finds the programs linked
# with (SDL2 and the rest) and on a font with Chinese glyphs, which the game finds through
# fontconfig.
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME nolt-story)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Nolt Story team")
set(CPACK_PACKAGE_CONTACT "The Nolt Story team <team@noltstory.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://noltstory.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive story game in Chinese")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
# The long description; CPack puts the summary above it and indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "余烬之约 (Nolt Story) is a single-player interactive story told in
Chinese: dialogue, narration and typed book pages, choices that open other
branches and endings, scenes to tap, drag and draw in, and three save
slots. It plays with a mouse or a touch screen, in a window of any shape,
and in the terminal or headless without a display.

The package holds the game (nolt-game) and the authoring tools of its
story: nolt-plot, nolt-pack and nolt-nrbf.")
include(CPack)
