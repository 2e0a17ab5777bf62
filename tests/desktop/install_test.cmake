# Installs the build tree into an empty prefix and checks what a desktop needs of it:
# the program, the icon the desktop entry names, a valid desktop entry, the user guide
# and, when it is built, the font.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DFONT_EXPECTED=ON|OFF -P install_test.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(missing "")
foreach(file bin/tispad share/applications/tispad.desktop
             share/icons/hicolor/32x32/apps/tispad.png share/doc/tispad/README.md)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(FONT_EXPECTED)
  file(GLOB_RECURSE fonts ${PREFIX}/share/fonts/*.ttf ${PREFIX}/share/fonts/*.otf)
  if(NOT fonts)
    list(APPEND missing "share/fonts/**/*.ttf")
  endif()
endif()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}\ninstall said:\n${output}")
endif()

set(entry ${PREFIX}/share/applications/tispad.desktop)
execute_process(COMMAND desktop-file-validate ${entry}
  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR NOT report STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate rejects ${entry} (${result}):\n${report}")
endif()

# The entry starts the installed program and names the installed icon.
file(STRINGS ${entry} lines)
foreach(expected "Exec=tispad %f" "Icon=tispad" "MimeType=text/plain;")
  list(FIND lines "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${entry} lacks the line: ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
