# A test binary whose one test skips itself must fail, naming the test: a skip never passes a run.
#   cmake -DPROBE=<test_skip_probe> -P this file
execute_process(COMMAND ${PROBE} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "a run with a skipped test passed:\n${out}${err}")
endif()
if(NOT err MATCHES "SkipProbe.SkipsItself was skipped; a skipped test fails the run")
  message(FATAL_ERROR "a failed run with a skipped test should name it:\n${out}${err}")
endif()
