# Flags shared by every target of the project (not by third-party code).
add_library(se_project_options INTERFACE)
target_compile_options(se_project_options INTERFACE -Wall -Wextra -Wsuggest-override)
if(SE_WARNINGS_AS_ERRORS)
  target_compile_options(se_project_options INTERFACE -Werror)
endif()

if(SE_SANITIZE)
  # Applied to everything, GoogleTest included, so that containers agree.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # A user's machine has Windows' own DLLs and nothing else: link the compiler runtime in.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Module code: no exceptions, so nothing can be thrown across the host boundary.
add_library(se_module_options INTERFACE)
target_link_libraries(se_module_options INTERFACE se_project_options)
target_compile_options(se_module_options INTERFACE -fno-exceptions)

# A plug-in DLL whose only export is `main`, bound to `ENTRY` by a .def file.
# It lands in SE_PLUGIN_DIR unless DIRECTORY names another folder.
function(se_add_plugin name)
  cmake_parse_arguments(ARG "" "ENTRY;DIRECTORY" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY ${SE_PLUGIN_DIR})
  endif()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
  file(WRITE ${def} "LIBRARY ${name}\nEXPORTS\n  main = ${ARG_ENTRY}\n")
  add_library(${name} SHARED ${ARG_SOURCES} ${def})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} se_module_options)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
                        LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY})
  target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols)
endfunction()

if(SE_REPRODUCIBLE)
  # Builds of one commit in any folder give the same bytes: no folder names in
  # debug information or in __FILE__ (source paths become relative to the tree)
  # and no link time stamp.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()
