# "--ip" without "--devicename" is a command-line error.
execute_process(COMMAND ${PROGRAM} --ip 1.2.3.4
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(status EQUAL 0 OR NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "expected a non-zero exit status, got '${status}'")
endif()
string(FIND "${err}" "error parsing command line\nuse:\n   ${PROGRAM} [options]..." at)
if(at EQUAL -1)
  message(FATAL_ERROR "usage text missing on standard error:\n${err}")
endif()
string(FIND "${err}" "--password Passsword" at)
if(at EQUAL -1)
  message(FATAL_ERROR "usage text incomplete:\n${err}")
endif()
