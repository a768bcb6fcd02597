# The release's version, as the tools print it and as Windows shows it in a
# file's properties. Both come from project(... VERSION ...).
set(SE_VERSION ${PROJECT_VERSION})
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
