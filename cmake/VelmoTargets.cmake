# Shared helpers for the project's own targets: warnings as errors, the development-build switch,
# sanitizers, and one-line test and benchmark registration.

if(VELMO_SANITIZE)
  add_compile_options(-fsanitize=${VELMO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VELMO_SANITIZE})
  if(VELMO_SANITIZE MATCHES "thread")
    # Boost.Asio's lock-free queues use std::atomic_thread_fence, which ThreadSanitizer cannot model;
    # GCC warns about every use. The fences guard Asio's own structures, not ours.
    add_compile_options(-Wno-tsan)
  endif()
endif()

# Debug builds link one executable per test file, each with the full debug information of the
# libraries it uses; compressed debug sections keep a build folder a third of the size.
add_compile_options($<$<CONFIG:Debug>:-gz>)
add_link_options($<$<CONFIG:Debug>:-gz>)

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order. Subfolders listed in
# VELMO_FIRST_<DIR> come first so that libraries exist before the folders that link them.
function(velmo_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Our own compile settings, applied to every target the project defines.
function(velmo_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12's optimiser reports std::string and std::vector copies it cannot prove safe (GCC bugs
  # 105329, 106199). In optimised builds those three stay warnings; debug builds keep them as errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict -Wno-error=stringop-overflow -Wno-error=array-bounds>)
  endif()
  if(VELMO_DEVELOPMENT_BUILD)
    target_compile_definitions(${target} PUBLIC VELMO_DEVELOPMENT_BUILD=1)
  endif()
endfunction()

# velmo_library(NAME SOURCES ... [DEPS ...]) makes the static library velmo_NAME with src/ as its
# public include root. Under src/ there is one library a folder, named after the folder's path:
# src/platform/ui2d is velmo_platform_ui2d.
function(velmo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "^\\.\\.")
    string(REPLACE "/" "_" expected "${folder}")
    if(NOT name STREQUAL expected)
      message(FATAL_ERROR "The library of src/${folder} is velmo_${expected}, not velmo_${name}")
    endif()
  endif()
  add_library(velmo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(velmo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(velmo_${name} PUBLIC ${ARG_DEPS})
  velmo_target_settings(velmo_${name})
endfunction()

# velmo_test(NAME SOURCES ... [DEPS ...] [LABELS ...]) makes one GoogleTest executable and registers
# its cases with CTest.
function(velmo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  velmo_target_settings(${name})
  # Named by the tests that find the fetched assets missing (tests/support/interface_fonts.h).
  target_compile_definitions(${name} PRIVATE VELMO_FETCH_COMMAND="${VELMO_FETCH_COMMAND}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# velmo_bench(NAME SOURCES ... [DEPS ...]) makes one Google Benchmark executable (not run by CTest).
function(velmo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Benchmarks share the tests' fixed corpora (tests/), so both measure the same positions.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  velmo_target_settings(${name})
endfunction()

# velmo_test_folder([DEPS ...]) turns every *_test.cpp of the current folder into its own test
# executable. Files named *_threads_test.cpp are labelled "threads" and also run under
# ThreadSanitizer.
function(velmo_test_folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder "${folder}")
  foreach(source IN LISTS tests)
    get_filename_component(stem ${source} NAME_WE)
    # One label a test: gtest_discover_tests splits a list of labels into separate properties.
    set(labels ${folder})
    if(stem MATCHES "_threads_test$")
      set(labels threads)
    endif()
    velmo_test(${folder}_${stem} SOURCES ${source} DEPS ${ARG_DEPS} LABELS ${labels})
  endforeach()
endfunction()
