# Runs the program with the seed 0 on standard input and standard output in a
# file, and compares that file byte for byte with the expected stream.
#   cmake -DPROGRAM=... -DWRITER=... -DWORK_DIR=... [-DEMULATOR=...] -P redirected_run.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/seed0-input.txt "0\n")
execute_process(COMMAND ${emulator} ${WRITER} OUTPUT_FILE ${WORK_DIR}/expected.txt
                RESULT_VARIABLE writer_status)
if(NOT writer_status EQUAL 0)
  message(FATAL_ERROR "the expected stream could not be written: ${writer_status}")
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} INPUT_FILE ${WORK_DIR}/seed0-input.txt
                OUTPUT_FILE ${WORK_DIR}/actual.txt ERROR_VARIABLE errors
                RESULT_VARIABLE program_status TIMEOUT 300)
if(NOT program_status EQUAL 0)
  message(FATAL_ERROR "the run ended with status ${program_status}: ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/expected.txt
                        ${WORK_DIR}/actual.txt RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the redirected stream differs from the expected one")
endif()
file(SIZE ${WORK_DIR}/actual.txt size)
message(STATUS "the whole stream matches: ${size} bytes")
