# Compiler warnings, set on each of the project's own targets rather than
# for the directory, so that they follow the target wherever it is built.
# CMAKE_COMPILE_WARNING_AS_ERROR (on in the `ci` preset) makes them errors.
include(${CMAKE_CURRENT_LIST_DIR}/project_targets.cmake)

function(seismo_set_warnings)
  seismo_project_targets(targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS targets)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endforeach()
endfunction()
