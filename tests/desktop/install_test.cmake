# SPDX-License-Identifier: MIT
# Installs the build tree into a prefix and checks what a desktop and a distribution
# need of it: the programs, the icons the desktop entry names, a valid desktop entry and
# AppStream metadata of the same id, the manual pages, the user guide and the licences,
# and the font with its fontconfig rule, which the installed program must find by
# itself. Then uninstalls and checks that exactly what was there before is left.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DNO_FONTS_CONFIG=file -DGPL_TEXT=on|off
#         -DUNINSTALL=cmake/uninstall.cmake -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/install_tree.cmake)
file(REMOVE_RECURSE ${PREFIX})
# What the prefix holds before: a file of another program in a folder the install uses,
# and an empty folder the install puts files in. Both stay after the uninstall.
set(other share/applications/other.desktop)
file(WRITE ${PREFIX}/${other} "")
file(MAKE_DIRECTORY ${PREFIX}/share/man/man1)
tispad_test_install(${BUILD_DIR} ${PREFIX})

set(id io.github.tispad.TisPad)
set(expected bin/tispad bin/tisconv share/applications/${id}.desktop share/metainfo/${id}.metainfo.xml
    share/man/man1/tispad.1 share/man/man1/tisconv.1
    share/doc/tispad/README.md share/doc/tispad/LICENSE share/icons/hicolor/scalable/apps/tispad.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/tispad.png)
endforeach()
# The font lies where the installed program looks for it (beside bin, in share/fonts),
# with its copyright file, the fontconfig rule that keeps it to its own name and the
# link that turns the rule on; the GPL's text only where the system has no copy of it.
set(font share/fonts/truetype/tispad/ThaiKeymappedNaro.ttf)
set(rule 25-tispad-keymapped-naro.conf)
list(APPEND expected ${font} share/doc/tispad/font-copyright share/fontconfig/conf.avail/${rule}
     etc/fonts/conf.d/${rule})
if(GPL_TEXT)
  list(APPEND expected share/doc/tispad/GPL-2)
elseif(EXISTS ${PREFIX}/share/doc/tispad/GPL-2)
  message(FATAL_ERROR "share/doc/tispad/GPL-2 installed beside the system's copy")
endif()
set(missing "")
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}\ninstall said:\n${output}")
endif()
file(READ_SYMLINK ${PREFIX}/etc/fonts/conf.d/${rule} target)
if(NOT target STREQUAL "${PREFIX}/share/fontconfig/conf.avail/${rule}")
  message(FATAL_ERROR "etc/fonts/conf.d/${rule} points to ${target}")
endif()

set(entry ${PREFIX}/share/applications/${id}.desktop)
set(metainfo ${PREFIX}/share/metainfo/${id}.metainfo.xml)
foreach(check "desktop-file-validate;${entry}" "appstreamcli;validate;--no-net;${metainfo}")
  execute_process(COMMAND ${check} RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(NOT result EQUAL 0 OR (check MATCHES "^desktop" AND NOT report STREQUAL ""))
    message(FATAL_ERROR "${check} fails (${result}):\n${report}")
  endif()
endforeach()
# The metadata names the application by the entry's name.
file(READ ${metainfo} text)
foreach(expected_text "<id>${id}</id>" "<launchable type=\"desktop-id\">${id}.desktop</launchable>")
  string(FIND "${text}" "${expected_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${metainfo} lacks ${expected_text}")
  endif()
endforeach()

# The entry starts the installed program and names the installed icon.
file(STRINGS ${entry} lines)
foreach(expected_line "Exec=tispad %f" "Icon=tispad")
  list(FIND lines "${expected_line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${entry} lacks the line: ${expected_line}")
  endif()
endforeach()
# It claims no file type: offered in "Open with", never the default of plain text.
# Nor is it hidden from the desktop's menus and its "Open with" list.
foreach(line IN LISTS lines)
  if(line MATCHES "^MimeType")
    message(FATAL_ERROR "${entry} claims file types: ${line}")
  endif()
  if(line MATCHES "^(NoDisplay|Hidden)=true")
    message(FATAL_ERROR "${entry} hides the program: ${line}")
  endif()
endforeach()
# The metadata provides this package's program only, and no file type either.
foreach(unexpected "<binary>tisconv</binary>" "<mediatype>")
  string(FIND "${text}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${metainfo} provides ${unexpected}")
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

# Uninstalling removes every file and folder the install made, and nothing else.
tispad_test_uninstall(${BUILD_DIR} ${PREFIX} ${UNINSTALL})
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT left)
set(before share share/applications ${other} share/man share/man/man1)
list(SORT before)
if(NOT left STREQUAL before)
  message(FATAL_ERROR "after uninstall the prefix holds:\n${left}\ninstead of:\n${before}\nuninstall said:\n${output}")
endif()
file(REMOVE_RECURSE ${PREFIX})

# Installed under a strict umask (and under none), every folder the install made is
# 0755: readable by everyone, writable by its owner alone.
foreach(mask 077 000)
  set(tight ${PREFIX}-umask)
  file(REMOVE_RECURSE ${tight})
  set(ENV{TISPAD_FONTCONFIG_CONFDIR} ${tight}/etc/fonts/conf.d)
  execute_process(COMMAND sh -c "umask ${mask} && exec \"$0\" --install \"$1\" --prefix \"$2\"" ${CMAKE_COMMAND}
                          ${BUILD_DIR} ${tight}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install under umask ${mask} failed (${result}):\n${out}")
  endif()
  execute_process(COMMAND find ${tight} -type d ! -perm 0755 OUTPUT_VARIABLE wrong)
  tispad_test_uninstall(${BUILD_DIR} ${tight} ${UNINSTALL})
  file(REMOVE_RECURSE ${tight})
  if(NOT wrong STREQUAL "")
    message(FATAL_ERROR "under umask ${mask}, folders not 0755:\n${wrong}")
  endif()
endforeach()
