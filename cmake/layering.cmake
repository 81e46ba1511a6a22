# The include layering: a folder's sources may include headers of their own
# folder and of the folders whose libraries their targets link (directly,
# or through a library's public links), never a header of a higher folder
# or of a library they do not link, nor another folder's detail/ headers.
# The table of what each folder may include is derived from the link graph
# at configure time; the check runs in every build (target `layering`) and
# as a test.
include(${CMAKE_CURRENT_LIST_DIR}/project_targets.cmake)

set(SEISMO_LAYERING_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layering.cmake)

# The folders of the targets a target can include from: those it links,
# and what they pass on through their public links.
function(seismo_linked_folders out target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  if(NOT links)
    set(links)
  endif()
  set(folders)
  set(seen)
  while(links)
    list(POP_FRONT links dep)
    if(NOT TARGET ${dep} OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(imported ${dep} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(alias ${dep} ALIASED_TARGET)
    if(alias)
      list(APPEND links ${alias})
      continue()
    endif()
    get_target_property(dir ${dep} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    list(APPEND folders ${folder})
    get_target_property(passed ${dep} INTERFACE_LINK_LIBRARIES)
    if(passed)
      # $<LINK_ONLY:x> marks a private link of a static library: linked,
      # but its headers are not passed on.
      list(FILTER passed EXCLUDE REGEX "^\\$<LINK_ONLY:")
      list(APPEND links ${passed})
    endif()
  endwhile()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Writes the table, one "folder: folder..." line per folder of the
# programs and libraries (the tests, benchmarks and fuzz targets may
# include what they test), and runs the check in every build.
function(seismo_check_layering)
  seismo_project_targets(targets ${PROJECT_SOURCE_DIR} INTERFACE)
  set(checked)
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    if(folder STREQUAL "" OR folder MATCHES "^(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    seismo_linked_folders(linked ${target})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND allowed_${key} ${linked})
    list(APPEND checked ${folder})
  endforeach()
  list(REMOVE_DUPLICATES checked)
  list(SORT checked)
  set(table "")
  set(sources)
  foreach(folder IN LISTS checked)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    set(allowed ${allowed_${key}})
    list(REMOVE_DUPLICATES allowed)
    list(REMOVE_ITEM allowed ${folder})
    list(SORT allowed)
    list(JOIN allowed " " allowed)
    string(APPEND table "${folder}: ${allowed}\n")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/layering.txt CONTENT "${table}")

  set(stamp ${PROJECT_BINARY_DIR}/layering.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR} -DTABLE=${PROJECT_BINARY_DIR}/layering.txt
            -P ${SEISMO_LAYERING_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${PROJECT_BINARY_DIR}/layering.txt ${SEISMO_LAYERING_SCRIPT}
    COMMENT "Checking the include layering"
    VERBATIM)
  add_custom_target(layering ALL DEPENDS ${stamp})
endfunction()
