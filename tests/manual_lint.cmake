# Renders the manual page PAGE with every groff warning on, and with
# mandoc's linter where it is installed; any word from either fails.
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing (scripts/install-deps installs it)")
endif()
execute_process(COMMAND ${GROFF} -ww -z -b -man -Tutf8 ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -ww on ${PAGE} (status ${status}):\n${warnings}")
endif()
find_program(MANDOC mandoc)
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -T lint -W style ${PAGE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "mandoc -T lint on ${PAGE} (status ${status}):\n${out}${err}")
  endif()
endif()
message(STATUS "${PAGE} renders without warnings")
