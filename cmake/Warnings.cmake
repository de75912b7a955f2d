# Warnings on for the project's own targets.
function(tessaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual
                                           -Wformat=2 -Wimplicit-fallthrough)
  # GCC 12 reports false positives inside libstdc++ (std::string, std::vector copies) once the
  # optimiser inlines them (GCC bugs 105329, 105651); they say nothing about our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-array-bounds>)
  endif()
  if(TESSARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A static library made of every source file under the given folders (new files join it on the next
# configure, so each subsystem folder can grow without touching this file).
function(tessaro_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${sources})
  tessaro_warnings(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  tessaro_precompile(${name})
  tessaro_unity(${name})
endfunction()

# A shared module that the program opens with dlopen on the first use of its feature
# (engine/platform/LoadableModule), written as FILE_NAME.so beside the game's executable. Only its
# entry points are exported; it links its own libraries and nothing of the layers.
function(tessaro_module name file_name)
  add_library(${name} MODULE ${ARGN})
  tessaro_warnings(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${file_name} PREFIX "" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${TESSARO_MODULE_DIR}
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Every symbol resolved when linked (the libFuzzer build's sanitizer runtime lives in the program).
  if(NOT TESSARO_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION lib/tessaro)
endfunction()
