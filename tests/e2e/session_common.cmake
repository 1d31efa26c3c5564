# What the session runners share: fresh folders and a stand-in installation
# for one session script, and the comparison of its output with the
# committed expectation. Lines that begin with "~" depend on timing: only
# their first word is compared. With TARVEX_E2E_UPDATE set, the expectation
# is written instead.

# Empties WORK, makes its project and configuration folders and the stand-in
# installation root, and points the host's environment at them.
function(tarvex_session_folders)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/project" "${WORK}/config")
  execute_process(COMMAND "${SIM}" --make-root "${WORK}/root" OUTPUT_QUIET RESULT_VARIABLE _made)
  if(NOT _made EQUAL 0)
    message(FATAL_ERROR "tarvex-sim --make-root failed")
  endif()
  string(REPLACE "|" ":" _libs "${LIBDIRS}")
  set(ENV{TARVEX_ROOT} "${WORK}/root")
  set(ENV{TARVEX_CONFIG_HOME} "${WORK}/config")
  set(ENV{LD_LIBRARY_PATH} "${_libs}")
endfunction()

# Compares the session's output with EXPECTED, the folders it names written
# as the variables the script was given.
function(tarvex_session_compare output)
  string(REPLACE "${EXAMPLES}" "\${EXAMPLES}" output "${output}")
  string(REPLACE "${WORK}/project" "\${WORK}" output "${output}")
  string(REGEX REPLACE "(^|\n)(~[^ \n]*)[^\n]*" "\\1\\2 ..." output "${output}")
  if(DEFINED ENV{TARVEX_E2E_UPDATE})
    file(WRITE "${EXPECTED}" "${output}")
    return()
  endif()
  file(READ "${EXPECTED}" _expected)
  if(NOT output STREQUAL _expected)
    file(WRITE "${WORK}/actual.out" "${output}")
    execute_process(COMMAND diff -u "${EXPECTED}" "${WORK}/actual.out")
    message(FATAL_ERROR "session output differs from ${EXPECTED}")
  endif()
endfunction()
