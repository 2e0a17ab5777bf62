# SPDX-License-Identifier: MIT
# `make run FILE=...` gives the editor FILE as one argument, exactly as written, whatever
# it holds: dollar signs, quotes, backquotes, blanks. The command make would run is run
# with a stand-in program that writes the arguments it got.
#   cmake -DSOURCE_DIR=... -DWORK=... -P make_run_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/tispad "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\"\n")
file(CHMOD ${WORK}/tispad PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(name [[my$file "x`id`".TXT]] [[it's $(HOME) ${HOME} \n.txt]] [[a  b]])
  execute_process(COMMAND make -s -n -C ${SOURCE_DIR} run BUILD=${WORK} "FILE=${name}"
    OUTPUT_VARIABLE commands RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make -n run failed (${result})")
  endif()
  string(REGEX MATCH "[^\n]*${WORK}/tispad[^\n]*" line "${commands}")
  execute_process(COMMAND sh -c "${line}" OUTPUT_VARIABLE got)
  if(NOT got STREQUAL "1\n${name}\n")
    message(FATAL_ERROR "FILE=${name}: the program got\n${got}from the command: ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
