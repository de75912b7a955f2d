# What makes a build from nothing cheaper (CI builds from a clean clone on two cores):
# - precompiled headers: the standard library, nlohmann/json, SDL and GoogleTest are parsed once per
#   target instead of once per source file. A compiler cache (CMAKE_CXX_COMPILER_LAUNCHER) already
#   saves those compiles and does not cache precompiled headers well, so the default follows it.
# - the LLVM linker where it is installed: the sanitized test programs link several times faster.
if(CMAKE_CXX_COMPILER_LAUNCHER OR DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  set(tessaro_pch_default OFF)
else()
  set(tessaro_pch_default ON)
endif()
option(TESSARO_PCH "Precompile the heavy outside headers" ${tessaro_pch_default})
option(TESSARO_LLD "Link with lld when it is installed" ON)

# The headers nearly every source file of the layers reaches through the engine's own headers.
set(TESSARO_PCH_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <set> <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>
    <nlohmann/json.hpp> <SDL.h>)

# Gives a target the precompiled headers: its own, or those of `REUSE` (a target built with the
# same flags) when given.
function(tessaro_precompile target)
  cmake_parse_arguments(ARG "" "REUSE" "EXTRA" ${ARGN})
  if(NOT TESSARO_PCH)
    return()
  endif()
  if(ARG_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE})
  else()
    target_precompile_headers(${target} PRIVATE ${TESSARO_PCH_HEADERS} ${ARG_EXTRA})
  endif()
endfunction()

if(TESSARO_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" tessaro_have_lld)
  if(tessaro_have_lld)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
