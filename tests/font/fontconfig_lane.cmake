# SPDX-License-Identifier: MIT
# Installs the build into a prefix and makes a fontconfig setup of the system's fonts
# and configuration plus the installed font and the conf.d of the install. There,
# fontconfig must never offer the keymapped font for a generic family or a language,
# yet find it by its name; then the Qt side (LANE_TESTS) runs in the same setup.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DUNINSTALL=... -DLANE_TESTS=... -P fontconfig_lane.cmake
set(family "Thai Keymapped Naro")
include(${CMAKE_CURRENT_LIST_DIR}/../support/install_tree.cmake)
file(REMOVE_RECURSE ${PREFIX})
tispad_test_install(${BUILD_DIR} ${PREFIX})

# Its own cache folder first, so that nothing is written into the system's; then the
# installed fonts, ahead of the system's, so that where the keymapped font ties with a
# system font it is the one chosen.
set(config ${PREFIX}/fonts.conf)
file(WRITE ${config} "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <cachedir>${PREFIX}/fontconfig-cache</cachedir>
  <dir>${PREFIX}/share/fonts</dir>
  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>
  <include>${PREFIX}/etc/fonts/conf.d</include>
</fontconfig>
")
set(ENV{FONTCONFIG_FILE} ${config})

set(failures "")
set(patterns)
foreach(generic sans-serif serif monospace)
  foreach(lang th en ja)
    list(APPEND patterns "${generic}:lang=${lang}")
  endforeach()
  list(APPEND patterns ${generic})
endforeach()
list(APPEND patterns ":lang=th" ":lang=en" ":lang=ja")
# Characters that only the keymapped font has (control pictures, the private-use
# placeholders, fullwidth marks) and Thai: asked for by charset, with and without a family.
foreach(charset 2400-241f 2421 f7ff f780-f7ff ff02 e01-e3a)
  list(APPEND patterns ":charset=${charset}" "sans-serif:charset=${charset}" "monospace:charset=${charset}")
endforeach()
foreach(pattern ${patterns} "${family}")
  execute_process(COMMAND fc-match --format=%{family[0]}|%{file} "${pattern}"
    RESULT_VARIABLE result OUTPUT_VARIABLE match ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "fc-match '${pattern}' failed (${result}): ${error}")
  endif()
  if(pattern STREQUAL family)
    if(NOT match MATCHES "^${family}\\|")
      list(APPEND failures "fc-match '${pattern}' gives ${match}, not the font itself")
    endif()
  elseif(match MATCHES "^${family}\\|")
    list(APPEND failures "fc-match '${pattern}' offers the keymapped font (${match})")
  endif()
endforeach()

# Nor is it in a fallback list: the sorted matches that programs fall back along.
foreach(pattern sans-serif serif monospace sans-serif:lang=th :lang=th :charset=2400-241f :charset=f7ff)
  execute_process(COMMAND fc-match -s --format=%{family[0]}|%{file}\n "${pattern}"
    RESULT_VARIABLE result OUTPUT_VARIABLE sorted ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "fc-match -s '${pattern}' failed (${result}): ${error}")
  endif()
  if(sorted MATCHES "(^|\n)${family}\\|")
    list(APPEND failures "fc-match -s '${pattern}' lists the keymapped font among its fallbacks")
  endif()
endforeach()

# It claims no language, though its glyphs cover English, German, French and Thai.
execute_process(COMMAND fc-list --format=%{lang} "${family}" OUTPUT_VARIABLE langs)
foreach(lang th en de fr ja)
  if("|${langs}|" MATCHES "\\|${lang}\\|")
    list(APPEND failures "the keymapped font claims the language ${lang} (${langs})")
  endif()
endforeach()

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${LANE_TESTS} RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  list(APPEND failures "the Qt side fails (${result}):\n${log}")
endif()

tispad_test_uninstall(${BUILD_DIR} ${PREFIX} ${UNINSTALL})
file(REMOVE_RECURSE ${PREFIX})
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
