# Runs a session script of the stand-in IDE host with the driver's Qt
# windows on a virtual display (xvfb-run), and fails unless the host ends
# with exit code 0 and its output is the committed expectation. A first run
# without windows writes the project's option file, so that the windowed
# run opens no modal options dialog.
#   XVFB_RUN  xvfb-run
#   HOST, SIM, LIBDIRS, SCRIPT, EXPECTED, WORK, EXAMPLES as for run_session.cmake
include("${CMAKE_CURRENT_LIST_DIR}/session_common.cmake")
tarvex_session_folders()
file(MAKE_DIRECTORY "${WORK}/runtime")
file(CHMOD "${WORK}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} "${WORK}/runtime")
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
# The server must not reset when a session's last window goes: the next
# session's connection would meet the reset and find no display. And
# xvfb-run -a may pick a display whose last server is still going away, and
# the host then finds no display at all: that run is the display's, not the
# host's, and is tried again on another.
foreach(_try RANGE 1 3)
  execute_process(COMMAND "${XVFB_RUN}" -a -s "-screen 0 1280x1024x24 -noreset" "${HOST}" --var "EXAMPLES=${EXAMPLES}" --work "${WORK}/project" "${SCRIPT}"
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _out MATCHES "could not connect to display")
    break()
  endif()
endforeach()
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "tarvex-host with windows ended with ${_rc}:\n${_out}")
endif()
tarvex_session_compare("${_out}")
