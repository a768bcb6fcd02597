# The build's version, as the tools, the page and the zip's name say it and as
# Windows shows it in a file's properties. The number is project(... VERSION ...),
# the release these sources become; a build of the commit tagged v<number> is
# that release ("1.1.0"), any other build says which commit it is
# ("1.1.0-dev+g0123456789": ten hexadecimal digits of the commit, a fixed
# length, so that every clone names it alike). A tree that is not a git
# checkout (a copy that scripts/release builds elsewhere) is told the version
# by SE_BUILD_VERSION; without it, it is "<number>-dev", of no known commit.
set(SE_VERSION_NUMBER ${PROJECT_VERSION})
set(SE_BUILD_VERSION "" CACHE STRING
    "The version of a tree that is no git checkout: <number> or <number>-dev+g<10 hex digits>")
find_package(Git QUIET)
set(se_git_top "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE se_git_top
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE se_git_status)
  if(NOT se_git_status EQUAL 0)
    set(se_git_top "")
  endif()
endif()
# Only the tree's own repository counts, not one that the tree happens to lie in.
file(REAL_PATH "${PROJECT_SOURCE_DIR}" se_source_real)
if(se_git_top)
  file(REAL_PATH "${se_git_top}" se_git_top)
endif()
if(se_git_top STREQUAL se_source_real)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE se_commit OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${GIT_EXECUTABLE} tag --points-at HEAD --list v${SE_VERSION_NUMBER}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE se_release_tag
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(se_release_tag STREQUAL "v${SE_VERSION_NUMBER}")
    set(SE_VERSION ${SE_VERSION_NUMBER})
  else()
    string(SUBSTRING "${se_commit}" 0 10 se_short_commit)
    set(SE_VERSION ${SE_VERSION_NUMBER}-dev+g${se_short_commit})
  endif()
  if(SE_BUILD_VERSION AND NOT SE_BUILD_VERSION STREQUAL SE_VERSION)
    message(FATAL_ERROR "SE_BUILD_VERSION is ${SE_BUILD_VERSION}, but this checkout is ${SE_VERSION}")
  endif()
  # A new commit or a moved branch makes the build ask again.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path HEAD --symbolic-full-name HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE se_git_paths
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" se_git_paths "${se_git_paths}")
  list(GET se_git_paths 0 se_head_file)
  set(se_watched ${se_head_file})
  list(LENGTH se_git_paths se_git_path_count)
  if(se_git_path_count GREATER 1)
    list(GET se_git_paths 1 se_branch)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${se_branch}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE se_branch_file
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND se_watched ${se_branch_file})
  endif()
  foreach(watched IN LISTS se_watched)
    get_filename_component(watched ${watched} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    if(EXISTS ${watched})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched})
    endif()
  endforeach()
elseif(SE_BUILD_VERSION)
  string(REPLACE "." "\\." se_number_pattern "${SE_VERSION_NUMBER}")
  if(NOT SE_BUILD_VERSION MATCHES "^${se_number_pattern}(-dev\\+g[0-9a-f]+)?$")
    message(FATAL_ERROR "SE_BUILD_VERSION must be ${SE_VERSION_NUMBER} or "
                        "${SE_VERSION_NUMBER}-dev+g<commit>, not \"${SE_BUILD_VERSION}\"")
  endif()
  set(SE_VERSION ${SE_BUILD_VERSION})
else()
  set(SE_VERSION ${SE_VERSION_NUMBER}-dev)
endif()
# A release is the build of its tag; Windows marks any other build as a pre-release.
if(SE_VERSION STREQUAL SE_VERSION_NUMBER)
  set(SE_TAGGED_RELEASE ON)
  set(SE_FILE_FLAGS 0)
else()
  set(SE_TAGGED_RELEASE OFF)
  set(SE_FILE_FLAGS VS_FF_PRERELEASE)
endif()
message(STATUS "Version: ${SE_VERSION}")
# The licence's copyright line (LICENSE), also each binary's LegalCopyright.
set(SE_COPYRIGHT "Copyright (c) 2026 velquor")
# Where users report a problem: the guide and `rulecheck --version` show it.
# Empty until the project has a public address; they then say to report to
# whoever supplied the package.
set(SE_HOME_PAGE "" CACHE STRING "The project's home page address, where problems are reported")
if(SE_HOME_PAGE MATCHES "[\"\\\n]")
  message(FATAL_ERROR "SE_HOME_PAGE must not hold quotes, backslashes or line breaks")
endif()
set(SE_VERSION_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/se_version.h.in ${SE_VERSION_INCLUDE_DIR}/version/se_version.h @ONLY)

add_library(se_version INTERFACE)
target_include_directories(se_version INTERFACE ${SE_VERSION_INCLUDE_DIR})

if(WIN32)
  enable_language(RC)
endif()

# Gives a shipped DLL or program its Windows version resource: file and product
# version, DESCRIPTION, the company, the copyright and the file's original name. Windows only.
function(se_add_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(SE_FILE_TYPE VFT_DLL)
    set(SE_FILE_SUFFIX .dll)
  else()
    set(SE_FILE_TYPE VFT_APP)
    set(SE_FILE_SUFFIX .exe)
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(SE_ORIGINAL_FILE_NAME ${output_name}${SE_FILE_SUFFIX})
  set(SE_FILE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(SE_INTERNAL_NAME ${output_name})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${SE_VERSION_RC_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
set(SE_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)
