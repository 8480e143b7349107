# portavo_add_library(<name> [DEPENDS ...]): every .cpp/.h below the calling folder
# becomes the static library portavo_<name>. Includes are rooted at the project:
# #include "core/tarnBytes.h". Libraries on Qt Widgets (directly or through another
# portavo_ library) share the precompiled Qt headers of portavo_platform.
function(portavo_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(portavo_${name} STATIC ${srcs})
  target_include_directories(portavo_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(portavo_${name} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY PORTAVO_LIBS portavo_${name})
  list(FILTER ARG_DEPENDS INCLUDE REGEX "^(Qt6::Widgets|portavo_.*)$")
  if(ARG_DEPENDS AND name STREQUAL "platform")
    target_precompile_headers(portavo_platform PRIVATE ${PORTAVO_PCH_HEADERS})
  elseif(ARG_DEPENDS)
    target_precompile_headers(portavo_${name} REUSE_FROM portavo_platform)
  endif()
endfunction()

# portavo_add_tests(<name> LIBS ...): every .cpp below the calling folder becomes the
# GoogleTest executable test_<name>; each test case is its own CTest test.
function(portavo_add_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} portavo_testsupport)
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
