# SPDX-License-Identifier: MIT
# Records what an install puts in place, so that uninstall.cmake removes exactly that.
# The install script includes this file first with tispad_install_step "begin" and last
# with "end"; tispad_binary_dir names the build folder.
#
# begin: notes every folder that the install's destinations need and that does not
#        exist yet (the folders the install will make). Install rules that make a
#        symbolic link call tispad_install_link, defined here.
# end:   writes the files installed and the folders made to
#        <build>/installed/<hash of DESTDIR and prefix>.txt, adding what a former
#        install into the same place recorded and left there, and names that record
#        in <build>/installed/last.

# The install prefix `path` as a full path without a trailing slash, in `out`.
function(tispad_full_prefix out path)
  cmake_path(ABSOLUTE_PATH path NORMALIZE OUTPUT_VARIABLE full)
  string(REGEX REPLACE "(.)/$" "\\1" full "${full}")
  set(${out} "${full}" PARENT_SCOPE)
endfunction()

function(tispad_note_new_folders path)
  set(new ${tispad_install_new_folders})
  while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND new "${path}")
    cmake_path(GET path PARENT_PATH parent)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
  endwhile()
  list(REMOVE_DUPLICATES new)
  set(tispad_install_new_folders "${new}" PARENT_SCOPE)
endfunction()

# Makes the symbolic link `link` (a full path, without DESTDIR) to `target`, and records
# it with the installed files.
function(tispad_install_link link target)
  set(path "$ENV{DESTDIR}${link}")
  cmake_path(GET path PARENT_PATH folder)
  tispad_note_new_folders("${folder}")
  file(MAKE_DIRECTORY "${folder}")
  message(STATUS "Installing: ${path} -> ${target}")
  file(REMOVE "${path}")
  file(CREATE_LINK "${target}" "${path}" SYMBOLIC)
  set(tispad_install_new_folders "${tispad_install_new_folders}" PARENT_SCOPE)
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${path}" PARENT_SCOPE)
endfunction()

if(tispad_install_step STREQUAL "begin")
  set(tispad_install_new_folders "")
  file(GLOB_RECURSE scripts "${tispad_binary_dir}/cmake_install.cmake")
  foreach(script IN LISTS scripts)
    file(STRINGS "${script}" lines REGEX "DESTINATION \"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "DESTINATION \"([^\"]+)\"")
        continue()
      endif()
      string(REPLACE "\${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_PREFIX}" destination "${CMAKE_MATCH_1}")
      tispad_note_new_folders("$ENV{DESTDIR}${destination}")
      # A folder installed whole brings its subfolders: "src/" into the destination,
      # "src" as destination/src.
      if(line MATCHES "TYPE DIRECTORY FILES ((\"[^\"]*\" ?)+)")
        string(REGEX MATCHALL "\"[^\"]*\"" sources "${CMAKE_MATCH_1}")
        foreach(source IN LISTS sources)
          string(REPLACE "\"" "" source "${source}")
          set(into "${destination}")
          if(NOT source MATCHES "/$")
            cmake_path(GET source FILENAME name)
            set(into "${destination}/${name}")
          endif()
          file(GLOB_RECURSE inner LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
          foreach(sub IN LISTS inner)
            if(IS_DIRECTORY "${source}/${sub}")
              tispad_note_new_folders("$ENV{DESTDIR}${into}/${sub}")
            endif()
          endforeach()
        endforeach()
      endif()
    endforeach()
  endforeach()
elseif(tispad_install_step STREQUAL "end")
  tispad_full_prefix(prefix "${CMAKE_INSTALL_PREFIX}")
  set(place "$ENV{DESTDIR}${prefix}")
  string(MD5 key "${place}")
  set(records "${tispad_binary_dir}/installed")
  set(record "${records}/${key}.txt")
  set(files ${CMAKE_INSTALL_MANIFEST_FILES})
  set(folders "")
  foreach(folder IN LISTS tispad_install_new_folders)
    if(IS_DIRECTORY "${folder}")
      list(APPEND folders "${folder}")
      # Made with the modes the umask left (0700 under 077, 0777 under 000): every
      # folder the install made is 0755, as the files in it are for everyone to read.
      file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
           WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  if(EXISTS "${record}")
    file(STRINGS "${record}" old)
    foreach(line IN LISTS old)
      if(line MATCHES "^file (.*)$" AND (EXISTS "${CMAKE_MATCH_1}" OR IS_SYMLINK "${CMAKE_MATCH_1}"))
        list(APPEND files "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^folder (.*)$" AND IS_DIRECTORY "${CMAKE_MATCH_1}")
        list(APPEND folders "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES folders)
  set(text "place ${place}\n")
  foreach(file IN LISTS files)
    string(APPEND text "file ${file}\n")
  endforeach()
  foreach(folder IN LISTS folders)
    string(APPEND text "folder ${folder}\n")
  endforeach()
  file(WRITE "${record}" "${text}")
  file(WRITE "${records}/last" "${record}\n")
endif()
