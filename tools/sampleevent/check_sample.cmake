# Runs ov_sample_event into OUTPUT and compares the file with SHIPPED.
execute_process(COMMAND "${TOOL}" "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ov_sample_event failed (${rc})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${SHIPPED}" RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from the shipped ${SHIPPED}: remake it with the target "
                      "ov_sample_event_file after reviewing the change")
endif()
