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
endfunction()
