# Installs the build tree into an empty prefix and checks what a desktop needs of it:
# the program, the icon the desktop entry names, a valid desktop entry, the user guide
# and the font, which the installed program must find by itself.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DNO_FONTS_CONFIG=file -P install_test.cmake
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
# The font lies where the installed program looks for it (beside bin, in share/fonts).
set(font share/fonts/truetype/tispad/ThaiKeymappedNaro.ttf)
# With its copyright file, the fontconfig rule that keeps it to its own name and the
# link that turns the rule on; the GPL's text only where the system has no copy of it.
set(rule 25-tispad-keymapped-naro.conf)
set(font_files ${font} share/doc/tispad/font-copyright share/fontconfig/conf.avail/${rule}
    etc/fonts/conf.d/${rule})
if(GPL_TEXT)
  list(APPEND font_files share/doc/tispad/GPL-2)
elseif(EXISTS ${PREFIX}/share/doc/tispad/GPL-2)
  message(FATAL_ERROR "share/doc/tispad/GPL-2 installed beside the system's copy")
endif()
foreach(file ${font_files})
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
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

# The installed program, run where fontconfig sees no font at all, registers the
# installed font by itself. The program does not end on its own: Qt's font database log
# shows what it added before the time runs out.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{FONTCONFIG_FILE} ${NO_FONTS_CONFIG})
set(ENV{QT_LOGGING_RULES} "qt.text.font.db=true")
execute_process(COMMAND ${PREFIX}/bin/tispad TIMEOUT 3
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(FIND "${log}" "Adding font: familyName \"Thai Keymapped Naro\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed tispad did not register ${PREFIX}/${font} (${result}):\n${log}")
endif()
file(REMOVE_RECURSE ${PREFIX})
