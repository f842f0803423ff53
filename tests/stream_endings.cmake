# The endings of a redirected run that the program's host decides: input that
# ends before the seed, output that fails (a full disk) and output whose
# reader has gone. Each gives its exit status and its line on standard error.
#   cmake -DPROGRAM=... -DWORK_DIR=... [-DEMULATOR=...] -P stream_endings.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/empty.txt "")
file(WRITE ${WORK_DIR}/seed0.txt "0\n")
set(failures "")

function(fail what)
  set(failures "${failures}\n  ${what}" PARENT_SCOPE)
endfunction()

# Input ends before the seed: the prompt, then the report of the seed's line.
execute_process(COMMAND ${emulator} ${PROGRAM} INPUT_FILE ${WORK_DIR}/empty.txt
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT (status EQUAL 1))
  fail("end of input: status ${status}, not 1")
endif()
if(NOT (out STREQUAL "Random-number seed (-32768 to 32767)? "))
  fail("end of input: stdout [${out}]")
endif()
if(NOT (err MATCHES "^Input past end of file in line 350 "))
  fail("end of input: stderr [${err}]")
endif()

# A full disk: the failure is reported, the run ends with status 1.
execute_process(COMMAND ${emulator} ${PROGRAM} INPUT_FILE ${WORK_DIR}/seed0.txt
                OUTPUT_FILE /dev/full ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT (status EQUAL 1))
  fail("full disk: status ${status}, not 1")
endif()
if(NOT (err MATCHES "standard output: No space left on device\n$"))
  fail("full disk: stderr [${err}]")
endif()

# The reader goes after ten bytes: the run stops quietly, with the broken
# pipe's status, long before the training would end.
execute_process(COMMAND ${emulator} ${PROGRAM} INPUT_FILE ${WORK_DIR}/seed0.txt
                COMMAND head -c 10 OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULTS_VARIABLE statuses TIMEOUT 120)
list(GET statuses 0 status)
if(NOT (status EQUAL 141))
  fail("closed pipe: status ${status}, not 141")
endif()
if(NOT (out STREQUAL "Random-num"))
  fail("closed pipe: stdout [${out}]")
endif()
if(NOT (err STREQUAL ""))
  fail("closed pipe: stderr [${err}]")
endif()

if(failures)
  message(FATAL_ERROR "endings of a redirected run:${failures}")
endif()
message(STATUS "every ending as expected")
