# The installed game runs from any folder: installed into a fresh prefix, it is started from / and
# boots headless to the start menu on the data it finds beside its bin/ folder; every program
# tells its version; nothing of the sources is installed.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DVERSION=<project version> -P this file
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

# The player's environment must not lead the game to the checkout's bundles or the user's saves.
set(ENV{NOLT_PACKAGED_DIR} "")
set(ENV{NOLT_PERSISTENT_DIR} "${WORK}/saves")
set(ENV{NOLT_CONFIG_DIR} "${WORK}/config")
file(WRITE "${WORK}/script.txt" "dump\n")
execute_process(COMMAND "${prefix}/bin/nolt-game" --headless --input "${WORK}/script.txt"
                WORKING_DIRECTORY / RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT dump MATCHES "\"windows\":\\[{\"kind\":\"StartMenuWnd\",\"shown\":true}\\]")
  message(FATAL_ERROR "the installed game, started from /, did not boot to the start menu (${result}):\n${err}\n${dump}")
endif()

# The screenshot is drawn by the desktop front end, which the installed game must find.
execute_process(COMMAND "${prefix}/bin/nolt-game" --input "${WORK}/script.txt" --screenshot "${WORK}/shot.png"
                --frames 2 --size 320x240 WORKING_DIRECTORY / RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/shot.png")
  message(FATAL_ERROR "the installed game, started from /, drew no screenshot (${result}):\n${err}")
endif()

foreach(program nolt-game nolt-plot nolt-pack nolt-nrbf)
  execute_process(COMMAND "${prefix}/bin/${program}" --version WORKING_DIRECTORY / OUTPUT_VARIABLE out)
  if(NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "${program} --version printed \"${out}\"")
  endif()
endforeach()

file(GLOB_RECURSE data RELATIVE "${prefix}/share/nolt-story" "${prefix}/share/nolt-story/*")
list(SORT data)
set(expected Assets/GameData/Images/UI/Icon.png Assets/GameData/Scenes/Game.scene StreamingAssets/assetbundleconfig)
foreach(path IN LISTS data)
  if(NOT path IN_LIST expected AND NOT path MATCHES "^StreamingAssets/[a-z]+$")
    message(FATAL_ERROR "the installed data holds \"${path}\", which the game does not read")
  endif()
endforeach()
foreach(path IN LISTS expected)
  if(NOT path IN_LIST data)
    message(FATAL_ERROR "the installed data lacks \"${path}\"")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
