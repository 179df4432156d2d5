# Run by the build before it checks and packs the story (cmake -P): the plot text is the source of
# the plot data, so when Assets/GameData/Data/Xml/Plot.xml is newer than PlotData.xml (or that is
# missing) it is converted again with nolt-plot, and an edited Plot.xml never leaves the old story
# in the bundles. A PlotData.xml newer than the text (converted already, or edited by hand since)
# is left alone. A text that does not convert stops the build with the converter's error.
#   cmake -DNOLT_PLOT=<path of nolt-plot> -DPROJECT=<project root> -P ConvertPlotIfNewer.cmake
if(NOT NOLT_PLOT OR NOT PROJECT)
  message(FATAL_ERROR "ConvertPlotIfNewer.cmake needs -DNOLT_PLOT=<nolt-plot> and -DPROJECT=<project root>")
endif()
set(text "${PROJECT}/Assets/GameData/Data/Xml/Plot.xml")
set(data "${PROJECT}/Assets/GameData/Data/Xml/PlotData.xml")
if(NOT EXISTS "${text}")
  return()
endif()
# IS_NEWER_THAN is also true for equal times (a fresh checkout): converting then rewrites the same text.
if(NOT "${text}" IS_NEWER_THAN "${data}")
  return()
endif()
message(STATUS "Plot.xml is newer than PlotData.xml: converting it (nolt-plot convert)")
execute_process(COMMAND "${NOLT_PLOT}" convert --project "${PROJECT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Plot.xml does not convert (see above); fix it, then run the build again, "
                      "or run build/tools/nolt-plot convert to see the errors alone")
endif()
