# Checks that the tools (the local backend and its helpers) stand below the game's interface: no file
# under tools/ includes a header of src/screens, src/game, src/game_screen, src/home or src/shell, and no tools/ CMake file links
# their libraries. Records and rules the backend shares with the client live in src/services. Run as a
# test:
#   cmake -DROOT=<source tree> -P cmake/check_tools_layer.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source tree) is not set")
endif()
set(above screens game game_screen home shell)

set(report "")
set(checked 0)
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/tools/*.h" "${ROOT}/tools/*.hpp" "${ROOT}/tools/*.cpp"
     "${ROOT}/tools/*.inc")
foreach(file IN LISTS sources)
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
    string(REGEX REPLACE "^(\\./)+" "" included "${included}")
    foreach(folder IN LISTS above)
      if(included MATCHES "^${folder}/" AND EXISTS "${ROOT}/src/${included}")
        string(APPEND report "\n  ${file} includes ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE lists RELATIVE "${ROOT}" "${ROOT}/tools/CMakeLists.txt" "${ROOT}/tools/*.cmake")
foreach(file IN LISTS lists)
  file(READ "${ROOT}/${file}" text)
  foreach(folder IN LISTS above)
    if(text MATCHES "velmo_${folder}([^A-Za-z0-9_]|$)")
      string(APPEND report "\n  ${file} links velmo_${folder}")
    endif()
  endforeach()
endforeach()

if(report)
  message(FATAL_ERROR "The tools reach above the services into the interface:${report}")
endif()
message(STATUS "Tools layer: ${checked} files, none reaches into ${above}")
