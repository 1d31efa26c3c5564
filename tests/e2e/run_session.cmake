# Runs one session script of the stand-in IDE host against the driver
# library and the stand-in D2XX library, in fresh folders, and compares its
# output (standard error merged) with the committed expectation.
#   HOST      tarvex-host
#   SIM       tarvex-sim (writes the stand-in installation root)
#   LIBDIRS   the folders of the driver and of the stand-in library (a "|" list)
#   SCRIPT    the session script
#   EXPECTED  the expected output
#   WORK      work folder (emptied first)
#   EXAMPLES  the bundled examples
#   RUNS      how many times the script runs in the same work folder (default 1)
include("${CMAKE_CURRENT_LIST_DIR}/session_common.cmake")
tarvex_session_folders()
set(ENV{TARVEX_UI} console)
if(NOT RUNS)
  set(RUNS 1)
endif()
set(_all "")
foreach(_run RANGE 1 ${RUNS})
  execute_process(COMMAND "${HOST}" --var "EXAMPLES=${EXAMPLES}" --work "${WORK}/project" "${SCRIPT}"
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "tarvex-host ended with ${_rc}:\n${_out}")
  endif()
  string(APPEND _all "${_out}")
endforeach()
tarvex_session_compare("${_all}")
