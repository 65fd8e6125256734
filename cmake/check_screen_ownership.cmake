# Checks that each screen owns its code: no member of the app object (VelmoApp) is defined outside
# src/shell, where the app's life cycle and the owners of the shared state live; no screen (src/screens,
# src/game_screen, src/home), nor the section page the screens build on (its frame, its ways back and
# its loads), includes the app's header or names the app: it is built from the owners it uses and
# changes their state through their operations; and no code tells screens apart by
# comparing the current screen with a name (screens have an id). Run as a test:
#   cmake -DROOT=<source tree> -P cmake/check_screen_ownership.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source tree) is not set")
endif()

set(report "")
set(checked 0)
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/src/*.inc")
foreach(file IN LISTS sources)
  math(EXPR checked "${checked} + 1")
  if(NOT file MATCHES "^src/shell/")
    # A definition starts a line: "<result> VelmoApp::Name(" (bodies and uses are indented).
    file(STRINGS "${ROOT}/${file}" definitions REGEX "^[A-Za-z_].*VelmoApp::[~A-Za-z_][A-Za-z0-9_]*[ \t]*\\(")
    foreach(line IN LISTS definitions)
      string(REGEX REPLACE ".*VelmoApp::([~A-Za-z_][A-Za-z0-9_]*).*" "\\1" member "${line}")
      string(APPEND report "\n  ${file} defines VelmoApp::${member}")
    endforeach()
  endif()
  if(file MATCHES "^src/(screens|game_screen|home)/" OR file MATCHES "^src/shell/(section_page|back_navigation|meta_get)\\.")
    file(STRINGS "${ROOT}/${file}" reaches REGEX "#[ \t]*include[ \t]*\"shell/app/velmo_app\\.h\"|[^A-Za-z0-9_]VelmoApp[^A-Za-z0-9_]|^VelmoApp[^A-Za-z0-9_]")
    foreach(line IN LISTS reaches)
      string(STRIP "${line}" line)
      string(APPEND report "\n  ${file} reaches the app: ${line}")
    endforeach()
  endif()
endforeach()

file(GLOB_RECURSE checked_for_names RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/src/*.inc"
     "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/bench/*.cpp")
# The structure tests' own fixtures break these rules on purpose.
list(FILTER checked_for_names EXCLUDE REGEX "^tests/structure/fixtures/")
foreach(file IN LISTS checked_for_names)
  file(STRINGS "${ROOT}/${file}" comparisons REGEX "CurrentScreen[ \t]*[!=]=[ \t]*\"")
  foreach(line IN LISTS comparisons)
    string(STRIP "${line}" line)
    string(APPEND report "\n  ${file} compares the screen with a name: ${line}")
  endforeach()
endforeach()

if(report)
  message(FATAL_ERROR "Screens do not own their code:${report}")
endif()
message(STATUS "Screen ownership: ${checked} source files, no app member outside src/shell, no screen reaching the app, no screen names compared")
