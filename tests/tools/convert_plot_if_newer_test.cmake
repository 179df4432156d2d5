# The build's rule for the story text (cmake/ConvertPlotIfNewer.cmake), on a copy of the project's
# Plot.xml: without plot data, or with a text newer than it, the text is converted; plot data newer
# than the text is left alone; a text that does not convert stops the run with a line saying so.
#   cmake -DNOLT_PLOT=<nolt-plot> -DSOURCE=<project root> -DWORK=<scratch folder> -P this file
set(xml "${WORK}/Assets/GameData/Data/Xml")
set(text "${xml}/Plot.xml")
set(data "${xml}/PlotData.xml")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${xml}")
file(COPY "${SOURCE}/Assets/GameData/Data/Xml/Plot.xml" "${SOURCE}/Assets/GameData/Data/Xml/Characters.xml"
     DESTINATION "${xml}")

function(run_rule expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNOLT_PLOT=${NOLT_PLOT} -DPROJECT=${WORK}
                          -P ${SOURCE}/cmake/ConvertPlotIfNewer.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "the rule failed: ${out}${err}")
  elseif(NOT expect_ok AND (result EQUAL 0 OR NOT err MATCHES "Plot.xml does not convert"))
    message(FATAL_ERROR "a broken Plot.xml should stop the run with a line saying so: ${result} ${out}${err}")
  endif()
endfunction()

function(expect_data what pattern)
  file(READ "${data}" body)
  if(NOT body MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: PlotData.xml does not match \"${pattern}\"")
  endif()
endfunction()

function(later)  # file times one second apart
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
endfunction()

run_rule(TRUE)
expect_data("no plot data yet" "PlotId=\"c1-p1\"")

later()
file(WRITE "${data}" "edited by hand")
run_rule(TRUE)
expect_data("plot data newer than the text" "^edited by hand$")

later()
file(APPEND "${text}" "\n")
run_rule(TRUE)
expect_data("a text newer than its plot data" "PlotId=\"c2-日落\"")

later()
file(WRITE "${text}" "<PlotText><Chapter Id=\"c1\"><Plot PlotType=\"X\">")
run_rule(FALSE)
