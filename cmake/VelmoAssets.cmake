# Fetched and generated assets reach each build tree as a build step, so any build folder of any
# preset finds them, whether it was configured before or after the set-up.
#
# scripts/setup.sh fetches the interface fonts once into VELMO_FETCHED_ASSETS_DIR (in the source
# tree, never committed); the velmo_assets target copies them into <build>/assets, the folder the
# resource and font look-ups of this build read. Later fetched or generated assets (sprites, clips)
# join the same target.
set(VELMO_FETCHED_ASSETS_DIR "${PROJECT_SOURCE_DIR}/build/assets" CACHE PATH
    "Where scripts/setup.sh lays out the fetched assets")
set(VELMO_BUILD_ASSETS_DIR "${PROJECT_BINARY_DIR}/assets")
set(VELMO_FONTS_DIR "${VELMO_BUILD_ASSETS_DIR}/Fonts/Ui")
set(VELMO_FETCH_COMMAND "bash scripts/setup.sh")

# Always run: the copy is cheap and skips files that are already there with the same time stamp.
add_custom_target(velmo_assets ALL
  COMMAND ${CMAKE_COMMAND}
    -DFROM=${VELMO_FETCHED_ASSETS_DIR}/Fonts/Ui
    -DTO=${VELMO_FONTS_DIR}
    -DFETCH=${VELMO_FETCH_COMMAND}
    -P ${PROJECT_SOURCE_DIR}/cmake/copy_assets.cmake
  COMMENT "Copying the fetched assets into the build tree"
  VERBATIM)
