# SPDX-License-Identifier: MIT
# Which folder may include which: the layers of the program, bottom to top, and the
# check that holds the sources to them. Included by the top CMakeLists.txt, it adds the
# target `layers` to ALL, which every library waits for, so that an include that climbs
# fails the build before anything is compiled. Run as a script
# (cmake -DSOURCE_DIR=... -DSTAMP=... -P layers.cmake), it is that check.
#
# Each entry is "folder: the folders whose headers it may include"; a folder may always
# include its own. A folder not listed takes the entry of the nearest listed folder
# above it, and a top folder not listed is an error; "*" allows every folder. An
# include's folder is matched exactly, so that "platform" does not allow "platform/qt".
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(TISPAD_LAYERS
  # The pure core: tables, converters, folding. No Qt, no texts.
  "convert:"
  # The finder of keymapped Thai inside text that also holds real ASCII.
  "mixed: convert"
  # What the programs compile in of resources/: the user's texts (messages.h) and the
  # icon's XPM. They include nothing. resources/ itself has no entry, so that an include
  # of a header directly under it is refused.
  "resources/runtime:"
  # The desktop interfaces, file access and the mappings of the text area and clipboard.
  "platform: convert"
  # Their Qt implementation: the only code that includes Qt.
  "platform/qt: platform convert resources/runtime"
  # The document record, its named changes, the caption, the editor object.
  "document: platform convert resources/runtime"
  # The commands.
  "files: document platform convert resources/runtime"
  "edit: document platform convert resources/runtime"
  # The menu table and the dispatch of its commands, start-up and close.
  "app: files edit document platform convert resources/runtime"
  # main.cpp: the program.
  ".: app files edit document platform platform/qt convert resources/runtime"
  # The batch converter: the converters' tables, the file replacement and the finder of
  # keymapped Thai in mixed text.
  "tisconv: mixed platform convert"
  # Build-time generators: the font's character map and the user guide's keyboard table
  # from convert/, the icon's PNG from its XPM. No folder of the programs may include them.
  "resources/generators: convert resources/runtime"
  # Programs and tests around the product.
  "bench: *"
  "fuzz: *"
  "tests: *")

# The folder of TISPAD_LAYERS that `dir` (relative to the source folder, "." for the top)
# belongs to, in `out`, and the folders it may include, in `out_allowed`; both empty
# when it belongs to none.
function(tispad_layer_of dir out out_allowed)
  set(probe "${dir}")
  while(TRUE)
    foreach(entry IN LISTS TISPAD_LAYERS)
      string(FIND "${entry}" ":" colon)
      string(SUBSTRING "${entry}" 0 ${colon} folder)
      if(folder STREQUAL probe)
        math(EXPR rest "${colon} + 1")
        string(SUBSTRING "${entry}" ${rest} -1 names)
        string(REGEX MATCHALL "[^ ]+" allowed "${names}")
        set(${out} "${folder}" PARENT_SCOPE)
        set(${out_allowed} "${allowed}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    get_filename_component(probe "${probe}" DIRECTORY)
    # The entry "." is the top folder's own files, not a default for every folder.
    if(dir STREQUAL "." OR probe STREQUAL "")
      set(${out} "" PARENT_SCOPE)
      set(${out_allowed} "" PARENT_SCOPE)
      return()
    endif()
  endwhile()
endfunction()

# Every C++ source and header of the tree below `root`, relative to it, leaving out
# build folders (any folder with a CMakeCache.txt) and hidden ones.
function(tispad_layer_sources root out)
  set(files)
  file(GLOB top RELATIVE "${root}" "${root}/*.cpp" "${root}/*.h")
  list(APPEND files ${top})
  file(GLOB children RELATIVE "${root}" "${root}/*")
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY "${root}/${child}" OR child MATCHES "^\\." OR EXISTS "${root}/${child}/CMakeCache.txt")
      continue()
    endif()
    file(GLOB_RECURSE below RELATIVE "${root}" "${root}/${child}/*.cpp" "${root}/${child}/*.h")
    list(APPEND files ${below})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  tispad_layer_sources("${SOURCE_DIR}" sources)
  set(failures)
  foreach(source IN LISTS sources)
    get_filename_component(dir "${source}" DIRECTORY)
    if(dir STREQUAL "")
      set(dir ".")
    endif()
    tispad_layer_of("${dir}" layer allowed)
    if(layer STREQUAL "")
      list(APPEND failures "${source}: its folder has no entry in cmake/layers.cmake")
      continue()
    elseif("*" IN_LIST allowed)
      continue()
    endif()
    set(rule ${layer} ${allowed})
    list(JOIN rule "/, " rule)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      get_filename_component(header_dir "${header}" DIRECTORY)
      tispad_layer_of("${header_dir}" target unused)
      # An include without a folder is a header beside the file itself.
      if(NOT header_dir STREQUAL "" AND NOT target STREQUAL layer AND NOT target IN_LIST allowed)
        list(APPEND failures "${source} includes \"${header}\": ${layer}/ may include only ${rule}/")
      endif()
    endforeach()
  endforeach()
  if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "An include climbs against the layers of cmake/layers.cmake:\n  ${text}")
  endif()
  file(TOUCH "${STAMP}")
  return()
endif()

# In the project: check again whenever a source or this file changes.
tispad_layer_sources("${PROJECT_SOURCE_DIR}" tispad_layer_files)
list(TRANSFORM tispad_layer_files PREPEND "${PROJECT_SOURCE_DIR}/")
set(tispad_layer_stamp "${CMAKE_BINARY_DIR}/layers.checked")
add_custom_command(OUTPUT ${tispad_layer_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${tispad_layer_stamp}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${tispad_layer_files} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking the includes against the layers")
add_custom_target(layers ALL DEPENDS ${tispad_layer_stamp})
