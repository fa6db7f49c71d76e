# Run by the install before it puts any file in place: writes down which of the install's folders
# do not exist yet, so that `make uninstall` removes the folders the install made and no other.
# In: SONARO_INSTALL_DIRS (relative to the prefix) and SONARO_RECORD (the file to write).
# The record: "destdir=...", "prefix=..." and a "made=..." line for each folder made.
# `cmake --install` runs this with no policies set, under which `if(... IN_LIST ...)` is an error:
# the policies of the CMake version the project asks for apply here too.
cmake_policy(VERSION 3.25)
set(destdir "$ENV{DESTDIR}")
set(root "${destdir}${CMAKE_INSTALL_PREFIX}")
set(made "")
# Installing again to the same place keeps what the first install made.
if(EXISTS "${SONARO_RECORD}")
  file(STRINGS "${SONARO_RECORD}" lines)
  if("destdir=${destdir}" IN_LIST lines AND "prefix=${CMAKE_INSTALL_PREFIX}" IN_LIST lines)
    foreach(line ${lines})
      if(line MATCHES "^made=(.*)$")
        list(APPEND made "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
endif()
foreach(dir ${SONARO_INSTALL_DIRS})
  set(path "${root}/${dir}")
  while(NOT IS_DIRECTORY "${path}")
    list(APPEND made "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
set(text "destdir=${destdir}\nprefix=${CMAKE_INSTALL_PREFIX}\n")
foreach(path ${made})
  string(APPEND text "made=${path}\n")
endforeach()
file(WRITE "${SONARO_RECORD}" "${text}")
