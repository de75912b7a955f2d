# What makes a build from nothing cheaper (CI builds from a clean clone on two cores):
# - precompiled headers: the standard library, nlohmann/json, SDL and GoogleTest are parsed once per
#   target instead of once per source file. A compiler cache (CMAKE_CXX_COMPILER_LAUNCHER) already
#   saves those compiles and does not cache precompiled headers well, so the default follows it.
# - a unity build: the sources of a target compiled in batches (tessaro_unity below).
# - the LLVM linker where it is installed: the sanitized test programs link several times faster.
if(CMAKE_CXX_COMPILER_LAUNCHER OR DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  set(tessaro_pch_default OFF)
else()
  set(tessaro_pch_default ON)
endif()
option(TESSARO_PCH "Precompile the heavy outside headers" ${tessaro_pch_default})
option(TESSARO_LLD "Link with lld when it is installed" ON)
option(TESSARO_UNITY "Compile each library's and test program's sources in batches (unity build)" ON)
set(TESSARO_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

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

# Compiles the target's sources in batches of TESSARO_UNITY_BATCH files, one compiler run each: the
# inline functions and templates the files share (the JSON library, GoogleTest, the standard
# library) are then instantiated and compiled once per batch instead of once per file.
function(tessaro_unity target)
  if(NOT TESSARO_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TESSARO_UNITY_BATCH})
  # A class of a source file with a member of a file-local type is fine in that file's own
  # translation unit; GCC warns about it only because the batch includes the file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The same for every target made in the calling folder and below (the tools, one target each).
macro(tessaro_unity_folder)
  if(TESSARO_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TESSARO_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-Wno-subobject-linkage)
    endif()
  endif()
endmacro()

# Source files (paths from the calling folder) compiled on their own even in a unity build: their
# file-local names (helpers, fixtures, constants in an anonymous namespace, a namespace alias) are
# also used by another file of the same target, so the two cannot share a batch.
function(tessaro_unity_alone)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

if(TESSARO_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" tessaro_have_lld)
  if(tessaro_have_lld)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
