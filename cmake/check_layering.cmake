# Checks the include layering of a source tree against a table:
#
#   cmake -DSOURCE_ROOT=DIR -DTABLE=FILE -P check_layering.cmake
#
# Each table line "folder: other other..." names a folder of SOURCE_ROOT
# and the folders its sources may include from. A source of a folder may
# include "X/..." where X is its own folder or one it may include from,
# except X's detail/ headers, which are X's own. An include "X/..." whose
# first part is a folder of SOURCE_ROOT but no allowed one is refused; so
# is one of a folder the table does not know. Every refused include is
# named; the check fails when there is one.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_ROOT OR NOT TABLE)
  message(FATAL_ERROR "usage: cmake -DSOURCE_ROOT=DIR -DTABLE=FILE -P check_layering.cmake")
endif()
file(REAL_PATH ${SOURCE_ROOT} SOURCE_ROOT)

file(STRINGS ${TABLE} lines)
set(folders)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^:]+):(.*)$")
    continue()
  endif()
  set(folder ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" allowed)
  separate_arguments(allowed UNIX_COMMAND "${allowed}")
  string(MAKE_C_IDENTIFIER "${folder}" key)
  set(allowed_${key} ${folder} ${allowed})
  list(APPEND folders ${folder})
endforeach()

# The longest folder of LIST that PATH lies in, or "" for none.
function(owning_folder out path)
  set(best "")
  string(LENGTH "" best_length)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL folder AND length GREATER best_length)
      string(SUBSTRING "${path}/" ${length} 1 next)
      if(next STREQUAL "/")
        set(best ${folder})
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(refused 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/${folder}/*.h ${SOURCE_ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    owning_folder(owner ${source})
    if(NOT owner STREQUAL folder)
      continue()  # in a folder of its own further down
    endif()
    string(MAKE_C_IDENTIFIER "${owner}" key)
    file(STRINGS ${SOURCE_ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${include}")
      string(REGEX REPLACE "/.*$" "" top "${header}")
      if(NOT IS_DIRECTORY ${SOURCE_ROOT}/${top})
        continue()  # not a header of this tree
      endif()
      owning_folder(target ${header})
      set(why "")
      if(target STREQUAL "")
        set(why "no library of the folder ${top} is linked")
      elseif(NOT target IN_LIST allowed_${key})
        set(why "${owner} does not link the library of ${target}")
      elseif(NOT target STREQUAL owner AND header MATCHES "^${target}/detail/")
        set(why "a detail header of ${target}")
      endif()
      if(why)
        message(NOTICE "${source}: includes \"${header}\": ${why}")
        math(EXPR refused "${refused} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(refused GREATER 0)
  message(FATAL_ERROR "${refused} include(s) against the layering")
endif()
