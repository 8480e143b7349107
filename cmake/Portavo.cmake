# Unity builds: each target compiles its sources in batches, so the headers every file
# includes are parsed once per batch. File-local helpers therefore carry names of their
# own file (or a namespace named after it): two files of one folder may share a batch.
option(PORTAVO_UNITY "Compile each library and test program in unity batches" ON)
function(portavo_unity target)
  if(PORTAVO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes an included .cpp for a header and warns of every class that uses a type
    # of the file's anonymous namespace (GoogleTest's fixtures): in a batch that is safe.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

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
  portavo_unity(portavo_${name})
  list(FILTER ARG_DEPENDS INCLUDE REGEX "^(Qt6::Widgets|portavo_.*)$")
  # The ThreadSanitizer build's unoptimised libraries share a header of their own (one made
  # at -O1 does not load at -O0). Unoptimised, the threads' code showed a worker's stack
  # read by the main thread inside Qt's blocking call (whose futex the sanitizer cannot
  # see) as a race: it stays at -O1.
  set(o0 ${PORTAVO_TSAN_UNOPTIMISED})
  if(name IN_LIST o0)
    target_compile_options(portavo_${name} PRIVATE -O0)
    list(GET o0 0 o0_first)
  endif()
  if(ARG_DEPENDS AND name STREQUAL "platform")
    target_precompile_headers(portavo_platform PRIVATE ${PORTAVO_PCH_HEADERS})
  elseif(ARG_DEPENDS AND name IN_LIST o0 AND name STREQUAL o0_first)
    target_precompile_headers(portavo_${name} PRIVATE ${PORTAVO_PCH_HEADERS})
  elseif(ARG_DEPENDS AND name IN_LIST o0)
    target_precompile_headers(portavo_${name} REUSE_FROM portavo_${o0_first})
  elseif(ARG_DEPENDS)
    target_precompile_headers(portavo_${name} REUSE_FROM portavo_platform)
  endif()
endfunction()

# portavo_add_tests(<name> LIBS ... [SHARDS n]): every .cpp below the calling folder
# becomes the GoogleTest executable test_<name>, run by CTest as n shards (GoogleTest's
# own sharding: every n-th case). A test program under the sanitizers takes seconds of
# CPU to start and to check for leaks at exit, so a process per case would cost more
# than the cases; shards still run side by side. A folder whose cases mostly wait
# (sockets, timers, child stations) gets more shards.
function(portavo_add_tests name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} portavo_testsupport)
  portavo_unity(test_${name})
  # A test file's time goes mostly into GoogleTest's, QtTest's and Qt's headers. Clang
  # loads a precompiled header cheaply: each program gets its own (QtTest's macros
  # differ per program). GCC's were measured no faster for the tests, so it has none.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(test_${name} PRIVATE
      ${PORTAVO_PCH_HEADERS} <gtest/gtest.h> <QtTest/QTest>)
  endif()
  # The optimised build compiles the tests' own code unoptimised: GCC spends most of a test
  # file's time optimising GoogleTest's expanded checks (at -O1 a quarter more than at -O0),
  # and the code under test is the libraries', optimised as ./run builds them. (A header
  # function both use may run as the test file's copy.)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(test_${name} PRIVATE -O0)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    add_test(NAME ${name}:${n}/${ARG_SHARDS} COMMAND test_${name})
    set_tests_properties(${name}:${n}/${ARG_SHARDS} PROPERTIES LABELS ${name} TIMEOUT 900
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
