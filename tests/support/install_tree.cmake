# SPDX-License-Identifier: MIT
# For the test scripts that install the build into a prefix of their own.

# Installs the build in `build` into `prefix`, with the fontconfig rule's link inside
# the prefix whatever the build was configured with; the install's output in `output`.
# Fails the test when the install fails.
function(tispad_test_install build prefix)
  set(ENV{TISPAD_FONTCONFIG_CONFDIR} ${prefix}/etc/fonts/conf.d)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${prefix}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# Uninstalls what tispad_test_install put into `prefix` with the build's uninstall
# script `uninstall`; its output in `output`. Fails the test when the uninstall fails.
function(tispad_test_uninstall build prefix uninstall)
  execute_process(COMMAND ${CMAKE_COMMAND} -DRECORDS=${build}/installed -DPREFIX=${prefix} -P ${uninstall}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "uninstall failed (${result}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()
