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

# Compressed debug sections keep a debug build folder a third of the size.
add_compile_options($<$<CONFIG:Debug>:-gz>)
add_link_options($<$<CONFIG:Debug>:-gz>)
# The sanitizer builds are for running, not stepping through: line tables are enough for their
# reports and keep the address-sanitizer folder from outgrowing the disk (comes after the -g of
# the Debug flags, so it wins).
if(VELMO_SANITIZE)
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()

if(VELMO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (use the fuzz preset)")
  endif()
  # Coverage feedback for libFuzzer in every object; the library's assertions catch broken
  # preconditions of the standard algorithms; -O1 keeps the runs fast enough. Clang 14's function
  # sanitizer misreads the calls that coroutines make through their frames, so it stays off.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function -D_GLIBCXX_ASSERTIONS -O1)
endif()

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order, but those named after
# EXCEPT.
function(velmo_add_subdirectories dir)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  if(ARG_EXCEPT)
    list(REMOVE_ITEM children ${ARG_EXCEPT})
  endif()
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
  if(VELMO_HEADER_CHECK)
    velmo_header_check(velmo_${name})
  endif()
endfunction()

# Every public header of a library compiles on its own, twice in a row (so its include guard holds),
# with nothing but the library's own usage requirements: one generated source a header, built with
# everything else.
function(velmo_header_check target)
  file(GLOB headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT headers)
    return()
  endif()
  # The folder as the library's users include it: from src/, or from tests/ and tools/ for test code.
  foreach(root IN ITEMS src tests tools)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/${root} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT folder MATCHES "^\\.\\.")
      break()
    endif()
  endforeach()
  set(checks "")
  foreach(header IN LISTS headers)
    string(REPLACE ".h" ".cpp" check "${CMAKE_CURRENT_BINARY_DIR}/header_check/${header}")
    file(CONFIGURE OUTPUT "${check}"
      CONTENT "#include \"${folder}/${header}\"\n#include \"${folder}/${header}\"\n" @ONLY)
    list(APPEND checks "${check}")
  endforeach()
  add_library(${target}_headers OBJECT ${checks})
  target_link_libraries(${target}_headers PRIVATE ${target})
  velmo_target_settings(${target}_headers)
endfunction()

# velmo_test(NAME SOURCES ... [DEPS ...] [LABELS ...]) makes one GoogleTest executable and registers
# its cases with CTest.
function(velmo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velmo_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  velmo_target_settings(${name})
  # Named by the tests that find the fetched assets missing (tests/support/interface_fonts.h).
  target_compile_definitions(${name} PRIVATE VELMO_FETCH_COMMAND="${VELMO_FETCH_COMMAND}")
  # The ThreadSanitizer build runs only the threaded tests, so it builds only those (the others
  # stay defined, for the folders that add to them, but out of the default build).
  if(VELMO_SANITIZE MATCHES "thread" AND NOT "threads" IN_LIST ARG_LABELS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# velmo_bench(NAME SOURCES ... [DEPS ...]) makes one Google Benchmark executable (not run by CTest).
function(velmo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Benchmarks share the tests' fixed corpora (tests/), so both measure the same positions.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velmo_test_support benchmark::benchmark benchmark::benchmark_main)
  velmo_target_settings(${name})
endfunction()

# velmo_test_app() makes velmo_test_app once, for the first folder that asks: the tests' handle to the
# app object (tests/shell/app_handle.h), the one file of the tests' and the benchmarks' support that
# compiles the app's class. Every program that builds the app links it, and the screens it builds the
# app with: velmo_app (every screen) or velmo_test_game_screens (the game's alone).
function(velmo_test_app)
  if(TARGET velmo_test_app)
    return()
  endif()
  add_library(velmo_test_app STATIC ${PROJECT_SOURCE_DIR}/tests/shell/app_handle.cpp)
  target_include_directories(velmo_test_app PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(velmo_test_app PUBLIC velmo_shell_app)
  velmo_target_settings(velmo_test_app)
endfunction()

# velmo_test_game_screens() makes velmo_test_game_screens once, for the first folder that asks: the
# app's screens for the game's tests (tests/game_screen/game_screen_set.h), Home and the game screen
# without a section screen, so that an edit to a section relinks none of the game's programs.
function(velmo_test_game_screens)
  velmo_test_app()
  if(TARGET velmo_test_game_screens)
    return()
  endif()
  add_library(velmo_test_game_screens STATIC ${PROJECT_SOURCE_DIR}/tests/game_screen/game_screen_set.cpp)
  target_include_directories(velmo_test_game_screens PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(velmo_test_game_screens PUBLIC velmo_app_game velmo_test_app)
  velmo_target_settings(velmo_test_game_screens)
endfunction()

# velmo_test_folder([DEPS ...] [APP_DEPS ...]) links the *_test.cpp files of the current folder into
# at most five test programs, named after the folder (tests/platform/gfx gives platform_gfx_...):
#   <folder>_tests          the plain tests, labelled with the folder's name;
#   <folder>_gl_tests       files that include "platform/offscreen_gl.h" (they open an offscreen GL
#                           context), with leak checking off for that program alone, same label;
#   <folder>_threads_tests  files named *_threads_test.cpp, labelled "threads", which also run under
#                           ThreadSanitizer;
#   <folder>_app_tests, <folder>_app_gl_tests
#                           the plain and GL tests that build the app, whole or with the game's screens
#                           alone (they include a header of
#                           src/app, the app's class, one of the tests' ways to the app object
#                           (shell/app_handle.h, app_device.h, *app_fixture.h) or a game-screen or
#                           screen-picture fixture, from another folder or their own), linked with APP_DEPS and the tests' handle to the
#                           app (velmo_test_app) as well: the folder's other programs do not link the
#                           app, so an edit to a screen relinks only the programs that run it.
# CTest still runs each test case as a process of its own, so cases stay as isolated as they were
# with one program a file; one link a group keeps the build folders small. A per-folder line (a
# definition, an extra library) names the folder's targets through velmo_test_folder_targets.
function(velmo_test_folder)
  cmake_parse_arguments(ARG "" "" "DEPS;APP_DEPS" ${ARGN})
  if(ARG_APP_DEPS)
    velmo_test_app()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder "${folder}")
  set(plain "")
  set(gl "")
  set(app "")
  set(app_gl "")
  set(threaded "")
  foreach(source IN LISTS tests)
    file(STRINGS ${source} marks REGEX "#include \"platform/offscreen_gl.h\"")
    set(whole_app "")
    if(ARG_APP_DEPS)
      file(STRINGS ${source} whole_app
           REGEX "#include \"(app/[a-z_]+\\.h|shell/app/velmo_app\\.h|(shell/)?(app_handle|app_device|[a-z_]*app_fixture)\\.h|(game_screen/)?(game_app|game_screen|online_game|rematch|result_card)_fixture\\.h|screens/screen_render_fixture\\.h)\"")
    endif()
    if(source MATCHES "_threads_test\\.cpp$")
      list(APPEND threaded ${source})
    elseif(marks AND whole_app)
      list(APPEND app_gl ${source})
    elseif(marks)
      list(APPEND gl ${source})
    elseif(whole_app)
      list(APPEND app ${source})
    else()
      list(APPEND plain ${source})
    endif()
  endforeach()
  set(targets "")
  if(app)
    velmo_test(${folder}_app_tests SOURCES ${app} DEPS ${ARG_DEPS} ${ARG_APP_DEPS} velmo_test_app LABELS ${folder})
    list(APPEND targets ${folder}_app_tests)
  endif()
  if(app_gl)
    velmo_test(${folder}_app_gl_tests SOURCES ${app_gl} ${PROJECT_SOURCE_DIR}/tests/platform/offscreen_gl.cpp
               DEPS ${ARG_DEPS} ${ARG_APP_DEPS} velmo_test_app LABELS ${folder})
    list(APPEND targets ${folder}_app_gl_tests)
  endif()
  # One label a test: gtest_discover_tests splits a list of labels into separate properties.
  if(plain)
    velmo_test(${folder}_tests SOURCES ${plain} DEPS ${ARG_DEPS} LABELS ${folder})
    list(APPEND targets ${folder}_tests)
  endif()
  if(gl)
    velmo_test(${folder}_gl_tests SOURCES ${gl} ${PROJECT_SOURCE_DIR}/tests/platform/offscreen_gl.cpp
               DEPS ${ARG_DEPS} LABELS ${folder})
    list(APPEND targets ${folder}_gl_tests)
  endif()
  if(threaded)
    velmo_test(${folder}_threads_tests SOURCES ${threaded} DEPS ${ARG_DEPS} LABELS threads)
    list(APPEND targets ${folder}_threads_tests)
  endif()
  set(velmo_test_folder_targets ${targets} PARENT_SCOPE)
endfunction()

# velmo_fuzz(NAME SOURCES ... [DEPS ...]) makes the libFuzzer executable fuzz_NAME and registers a
# short CTest run of it (label "fuzz", VELMO_FUZZ_SECONDS) over its seeds in fuzz/corpus/NAME. New
# inputs go to the build tree, never into the seeds; a crash leaves its input as crash-NAME-* there.
function(velmo_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  velmo_target_settings(fuzz_${name})
  # Each run starts from the seeds alone (a fresh folder takes what it finds), so its time stays
  # the same from run to run.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  add_test(NAME fuzz_${name}
           COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec \"$@\"" fuzz-run ${found}
                   $<TARGET_FILE:fuzz_${name}> -max_total_time=${VELMO_FUZZ_SECONDS} -timeout=20
                   -rss_limit_mb=3072 -print_final_stats=1
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/crash-${name}- ${found}
                   ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
endfunction()
