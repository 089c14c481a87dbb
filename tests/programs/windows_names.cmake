# The Windows program, as Explorer and cmd start it: a full Windows path to a
# name with a blank and letters outside the ANSI code page, and a wildcard
# that the program expands itself. Each file gets its line and its files.
#
#   cmake -DPROGRAM=... -DEMULATOR=... -DSITE=... -DSCRATCH=...
#         -P windows_names.cmake
foreach(variable PROGRAM EMULATOR SITE SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "windows_names.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/run/sub)
set(name "Växjö data")
configure_file(${SITE} "${SCRATCH}/run/${name}.raw" COPYONLY)
configure_file(${SITE} "${SCRATCH}/run/sub/b.raw" COPYONLY)
configure_file(${SITE} "${SCRATCH}/run/sub/c.raw" COPYONLY)
# Wine's drive Z: is the root of the file system.
string(REPLACE "/" "\\" windows_scratch "Z:${SCRATCH}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${emulator} ${PROGRAM} --csv
          "${windows_scratch}\\run\\${name}.raw" "sub\\*.raw"
  WORKING_DIRECTORY ${SCRATCH}/run
  OUTPUT_FILE ${SCRATCH}/out
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
# CMake's own reading of text may drop a CR: the line ends are counted in
# the bytes, the text is compared without them.
file(READ ${SCRATCH}/out out)
string(REPLACE "\r" "" out "${out}")
file(READ ${SCRATCH}/out out_hex HEX)
string(REGEX MATCHALL "0d0a" crlf "${out_hex}")
list(LENGTH crlf crlf_count)

set(failures "")
if(NOT status EQUAL 0)
  string(APPEND failures "  status ${status}, errors: ${errors}\n")
endif()
set(expected "${windows_scratch}\\run\\${name}.raw: 4 series, 1948 to 1954; wrote ${windows_scratch}\\run\\${name}_col, ${windows_scratch}\\run\\${name}.csv\nsub\\b.raw: 4 series, 1948 to 1954; wrote sub\\b_col, sub\\b.csv\nsub\\c.raw: 4 series, 1948 to 1954; wrote sub\\c_col, sub\\c.csv\n")
if(NOT crlf_count EQUAL 3)
  string(APPEND failures "  ${crlf_count} CR LF line ends, not 3\n")
endif()
if(NOT out STREQUAL expected)
  string(APPEND failures "  console:\n${out}\n  expected:\n${expected}\n")
endif()
foreach(written "${name}_col" "${name}.csv" sub/b_col sub/c.csv)
  if(NOT EXISTS "${SCRATCH}/run/${written}")
    string(APPEND failures "  ${written} was not written\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${PROGRAM}:\n${failures}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
