# The targets this project builds (not imported ones), found by walking the
# directories from DIR down; with a third argument INTERFACE, header-only
# (interface) libraries too.
function(seismo_project_targets out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    seismo_project_targets(below ${sub} ${ARGN})
    list(APPEND found ${below})
  endforeach()
  set(compiled)
  foreach(target IN LISTS found)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR (type STREQUAL "INTERFACE_LIBRARY" AND "INTERFACE" IN_LIST ARGN))
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()
