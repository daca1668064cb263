# suite_library(<target> SOURCES <files...> [PUBLIC <libraries...>] [PRIVATE <libraries...>])
#
# A static library that offers only its own headers to whatever links it: they are reachable
# under their source paths ("shared/text.h") through a folder of links made for the target, and
# the source tree itself is on nobody's include path. An include that reaches into a library the
# target does not link therefore fails to compile, so shared/ and platform/ cannot include a
# program and no program can include another's code.
function(suite_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(src ${ARG_SOURCES})
    if(src MATCHES "\\.h$")
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
      get_filename_component(dir ${root}/${rel} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${abs} ${root}/${rel} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  suite_unity_build(${target} 16)
endfunction()

# Reading Qt's headers is most of the work of compiling a source here, so the sources of a
# target are compiled in batches of `size`, each reading the headers once. Names at file scope
# must therefore be unique within a target, unnamed namespaces included.
function(suite_unity_build target size)
  if(SUITE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${size})
    # A batch includes its sources, so GCC takes a type of one source's unnamed namespace for
    # a header's and warns wherever a test fixture or a class derives from it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
