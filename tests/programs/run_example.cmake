# Runs one program, as a user does, on examples/site1.dat with one answers
# file, and compares the console, the error stream, the exit status and
# every file in the folder afterwards with the expected folder, byte for byte.
#
#   cmake -DPROGRAM=... [-DEMULATOR=...] [-DARGUMENTS=...] -DANSWERS=...
#         -DEXPECTED=... -DSITE=... -DSCRATCH=... -P run_example.cmake
#
# ARGUMENTS, "|" between them, go to the program (--by-line: the example
# reads the same by line).
#
# EXPECTED holds console, status and the files the run leaves (site1.dat
# included); errors when the error stream is not empty.
foreach(variable PROGRAM ANSWERS EXPECTED SITE SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "run_example.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" arguments "${ARGUMENTS}")

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/run)
file(COPY ${SITE} DESTINATION ${SCRATCH}/run)
execute_process(
  COMMAND ${emulator} ${PROGRAM} ${arguments}
  WORKING_DIRECTORY ${SCRATCH}/run
  INPUT_FILE ${ANSWERS}
  OUTPUT_FILE ${SCRATCH}/console
  ERROR_FILE ${SCRATCH}/errors
  RESULT_VARIABLE status)
file(WRITE ${SCRATCH}/status "${status}\n")

set(failures "")
function(expect_same expected actual)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual}
                  RESULT_VARIABLE differs)
  if(differs)
    set(failures "${failures}  ${actual} differs from ${expected}\n" PARENT_SCOPE)
  endif()
endfunction()

expect_same(${EXPECTED}/console ${SCRATCH}/console)
expect_same(${EXPECTED}/status ${SCRATCH}/status)
if(EXISTS ${EXPECTED}/errors)
  expect_same(${EXPECTED}/errors ${SCRATCH}/errors)
else()
  file(SIZE ${SCRATCH}/errors error_bytes)
  if(NOT error_bytes EQUAL 0)
    string(APPEND failures "  the error stream is not empty\n")
  endif()
endif()
file(GLOB expected_files RELATIVE ${EXPECTED}/files ${EXPECTED}/files/*)
file(GLOB actual_files RELATIVE ${SCRATCH}/run ${SCRATCH}/run/*)
if(NOT expected_files STREQUAL actual_files)
  string(APPEND failures "  files: expected ${expected_files}, got ${actual_files}\n")
endif()
foreach(name ${expected_files})
  if(EXISTS ${SCRATCH}/run/${name})
    expect_same(${EXPECTED}/files/${name} ${SCRATCH}/run/${name})
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${PROGRAM} with ${ANSWERS}:\n${failures}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
