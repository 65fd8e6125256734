# Checks that the tools (the local backend and its helpers) stand below the game's interface: no file
# under tools/ includes a header of src/screens, src/game, src/game_screen, src/home or src/shell (or of
# their subfolders), and no tools/ CMake file links their libraries. Records and rules the backend shares with the client live in src/services. Run as a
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

# The libraries of those folders: one a folder, its subfolders' (src/screens/social is
# velmo_screens_social) included.
set(above_libraries "")
foreach(folder IN LISTS above)
  list(APPEND above_libraries velmo_${folder})
  file(GLOB_RECURSE below RELATIVE "${ROOT}/src" "${ROOT}/src/${folder}/*/CMakeLists.txt")
  foreach(list_file IN LISTS below)
    get_filename_component(subfolder "${list_file}" DIRECTORY)
    string(REPLACE "/" "_" library "${subfolder}")
    list(APPEND above_libraries velmo_${library})
  endforeach()
endforeach()

file(GLOB_RECURSE lists RELATIVE "${ROOT}" "${ROOT}/tools/CMakeLists.txt" "${ROOT}/tools/*.cmake")
foreach(file IN LISTS lists)
  file(READ "${ROOT}/${file}" text)
  foreach(library IN LISTS above_libraries)
    if(text MATCHES "${library}([^A-Za-z0-9_]|$)")
      string(APPEND report "\n  ${file} links ${library}")
    endif()
  endforeach()
endforeach()

if(report)
  message(FATAL_ERROR "The tools reach above the services into the interface:${report}")
endif()
message(STATUS "Tools layer: ${checked} files, none reaches into ${above}")
