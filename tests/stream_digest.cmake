# Runs the program with SEED typed on standard input and its standard output
# in a file, and compares the file's SHA-256 digest and size with the row of
# SEED in DIGESTS.
#   cmake -DPROGRAM=... -DSEED=... -DDIGESTS=... -DWORK_DIR=... [-DEMULATOR=...]
#         -P stream_digest.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(STRINGS ${DIGESTS} rows REGEX "^${SEED} ")
list(LENGTH rows count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "no single digest for seed ${SEED} in ${DIGESTS}")
endif()
separate_arguments(row UNIX_COMMAND "${rows}")
list(GET row 1 expected_digest)
list(GET row 2 expected_size)

file(MAKE_DIRECTORY ${WORK_DIR})
set(input ${WORK_DIR}/seed${SEED}-input.txt)
set(output ${WORK_DIR}/seed${SEED}-output.txt)
file(WRITE ${input} "${SEED}\n")
execute_process(COMMAND ${emulator} ${PROGRAM} INPUT_FILE ${input} OUTPUT_FILE ${output}
                ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 300)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run ended with status ${status}: ${errors}")
endif()
file(SIZE ${output} size)
file(SHA256 ${output} digest)
if(NOT size EQUAL expected_size OR NOT digest STREQUAL expected_digest)
  message(FATAL_ERROR "seed ${SEED}: ${size} bytes with digest ${digest}, "
                      "expected ${expected_size} bytes with digest ${expected_digest}")
endif()
file(REMOVE ${input} ${output})
message(STATUS "seed ${SEED}: the whole stream matches, ${size} bytes")
