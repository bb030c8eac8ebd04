# Helpers shared by every folder's CMakeLists.txt.

set(ZINDLE_WARNINGS -Wall -Wextra)

# zindle_library(NAME engine_core SOURCES a.cpp b.cpp DEPS engine_math PRIVATE_DEPS Bullet::x)
# Defines a static library whose include root is the repository root, so headers are
# included as "engine/core/SceneObject.h".
function(zindle_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${ARG_NAME} PRIVATE ${ZINDLE_WARNINGS})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zindle_test(SOURCES XTest.cpp DEPS engine_core [LOCK name])
# One GoogleTest program per folder, named after the folder below tests/ (tests/engine/render/gl
# builds engine_render_gl_tests), its cases registered with CTest. Cases of programs that name the
# same LOCK never run at the same time (e.g. those that start a display server).
function(zindle_test_name out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" rel "${rel}")
  set(${out} ${rel}_tests PARENT_SCOPE)
endfunction()

function(zindle_test)
  cmake_parse_arguments(ARG "" "LOCK" "SOURCES;DEPS" ${ARGN})
  zindle_test_name(ARG_NAME)
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${ZINDLE_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} zindle_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZINDLE_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${lock})
endfunction()

# zindle_bench(NAME bench_core SOURCES core_bench.cpp DEPS engine_core)
function(zindle_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${ZINDLE_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
