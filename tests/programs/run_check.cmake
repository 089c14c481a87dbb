# Runs one program with --check, as a user does, on the files given, in a
# scratch folder that holds a copy of FILES and of examples/site1.dat, and
# compares its standard output, error stream and exit status with the
# expected folder byte for byte.
#
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DFILES=... -DSITE=...
#         -DARGUMENTS=a|b|c -DEXPECTED=... -DSCRATCH=... -P run_check.cmake
foreach(variable PROGRAM FILES SITE ARGUMENTS EXPECTED SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "run_check.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" arguments "${ARGUMENTS}")

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/run)
file(COPY ${FILES}/ ${SITE} DESTINATION ${SCRATCH}/run)
execute_process(
  COMMAND ${emulator} ${PROGRAM} --check ${arguments}
  WORKING_DIRECTORY ${SCRATCH}/run
  OUTPUT_FILE ${SCRATCH}/out
  ERROR_FILE ${SCRATCH}/errors
  RESULT_VARIABLE status)
file(WRITE ${SCRATCH}/status "${status}\n")

set(failures "")
foreach(name out status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          ${EXPECTED}/${name} ${SCRATCH}/${name}
                  RESULT_VARIABLE differs)
  if(differs)
    string(APPEND failures "  ${SCRATCH}/${name} differs from ${EXPECTED}/${name}\n")
  endif()
endforeach()
file(SIZE ${SCRATCH}/errors error_bytes)
if(NOT error_bytes EQUAL 0)
  string(APPEND failures "  the error stream is not empty\n")
endif()
if(failures)
  message(FATAL_ERROR "${PROGRAM} --check ${arguments}:\n${failures}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
