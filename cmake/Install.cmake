# The installed game, `cmake --install build --prefix P`:
#   P/bin/                  nolt-game and the three tools
#   P/lib/nolt-story/       nolt-desktop.so, the window's front end nolt-game loads (when built as
#                           a module)
#   P/share/nolt-story/     what the release game reads, found from bin/ (engine/platform/platform.h,
#                           LocateDataFolders): its scene, its window's icon and the built bundles
#                           (StreamingAssets/); nothing of the sources
#   P/share/applications/, metainfo/, icons/hicolor/   the desktop entry, the software centres'
#                           entry and the icon in the theme's sizes (packaging/)
#   P/share/man/            the programs' manual pages, made from their --help by help2man
include(GNUInstallDirs)

set(NOLT_APP_ID org.noltstory.NoltStory)
set(nolt_data share/nolt-story)

install(TARGETS nolt-game nolt-plot nolt-pack nolt-nrbf RUNTIME DESTINATION bin)
if(NOLT_DESKTOP_MODULE)
  # The window's front end, which nolt-game loads from ../lib/nolt-story/ (engine/frontend).
  install(TARGETS nolt_desktop LIBRARY DESTINATION lib/nolt-story)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/Assets/GameData/Scenes/Game.scene DESTINATION ${nolt_data}/Assets/GameData/Scenes)
install(FILES ${PROJECT_SOURCE_DIR}/Assets/GameData/Images/UI/Icon.png DESTINATION ${nolt_data}/Assets/GameData/Images/UI)
# The bundles, without the pack's stamp and any temporary of a pack under way.
install(DIRECTORY ${PROJECT_BINARY_DIR}/StreamingAssets/ DESTINATION ${nolt_data}/StreamingAssets
  PATTERN ".*" EXCLUDE)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${NOLT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${NOLT_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/packaging/${NOLT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${NOLT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Manual pages: the game in section 6, the tools in section 1, in UTF-8 (the texts name the game's
# Chinese controls; help2man takes the summary as bytes, so it stays in ASCII).
find_program(HELP2MAN help2man REQUIRED)
set(man_pages)
foreach(entry IN ITEMS
    "nolt-game|6|play the interactive story Nolt Story"
    "nolt-plot|1|convert, check, draw and play the story's plot data"
    "nolt-pack|1|pack the game's content into asset bundles and binary tables"
    "nolt-nrbf|1|print a binary table of the game as JSON")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 section)
  list(GET entry 2 summary)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.${section})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --section=${section} --name=${summary}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program}
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(man-pages ALL DEPENDS ${man_pages})
