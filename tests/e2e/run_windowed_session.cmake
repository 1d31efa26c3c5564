# Runs a session script of the stand-in IDE host with the driver's Qt
# windows on a virtual display (xvfb-run), and fails unless the host ends
# with exit code 0 and its output is the committed expectation. A first run
# without windows writes the project's option file, so that the windowed
# run opens no modal options dialog.
#   XVFB_RUN  xvfb-run
#   HOST, SIM, LIBDIRS, SCRIPT, EXPECTED, WORK, EXAMPLES as for run_session.cmake
string(REPLACE "|" ":" _libs "${LIBDIRS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/project" "${WORK}/config" "${WORK}/runtime")
file(CHMOD "${WORK}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${SIM}" --make-root "${WORK}/root" OUTPUT_QUIET RESULT_VARIABLE _made)
if(NOT _made EQUAL 0)
  message(FATAL_ERROR "tarvex-sim --make-root failed")
endif()
set(ENV{TARVEX_ROOT} "${WORK}/root")
set(ENV{TARVEX_CONFIG_HOME} "${WORK}/config")
set(ENV{XDG_RUNTIME_DIR} "${WORK}/runtime")
set(ENV{LD_LIBRARY_PATH} "${_libs}")
set(ENV{TARVEX_UI} console)
execute_process(COMMAND "${HOST}" --var "EXAMPLES=${EXAMPLES}" --work "${WORK}/project" "${SCRIPT}"
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "tarvex-host without windows ended with ${_rc}")
endif()
unset(ENV{TARVEX_UI})
# Under the address sanitizer the leak check would count the system's own.
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_windowed.supp:print_suppressions=0")
unset(ENV{QT_QPA_PLATFORM})
unset(ENV{WAYLAND_DISPLAY})
# xvfb-run -a may pick a display whose last server is still going away, and
# the host then finds no display at all: that run is the display's, not the
# host's, and is tried again on another.
foreach(_try RANGE 1 3)
  execute_process(COMMAND "${XVFB_RUN}" -a "${HOST}" --var "EXAMPLES=${EXAMPLES}" --work "${WORK}/project" "${SCRIPT}"
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _out MATCHES "could not connect to display")
    break()
  endif()
endforeach()
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "tarvex-host with windows ended with ${_rc}:\n${_out}")
endif()
string(REPLACE "${EXAMPLES}" "\${EXAMPLES}" _out "${_out}")
string(REPLACE "${WORK}/project" "\${WORK}" _out "${_out}")
string(REGEX REPLACE "(^|\n)(~[^ \n]*)[^\n]*" "\\1\\2 ..." _out "${_out}")
if(DEFINED ENV{TARVEX_E2E_UPDATE})
  file(WRITE "${EXPECTED}" "${_out}")
  return()
endif()
file(READ "${EXPECTED}" _expected)
if(NOT _out STREQUAL _expected)
  file(WRITE "${WORK}/actual.out" "${_out}")
  execute_process(COMMAND diff -u "${EXPECTED}" "${WORK}/actual.out")
  message(FATAL_ERROR "session output differs from ${EXPECTED}")
endif()
