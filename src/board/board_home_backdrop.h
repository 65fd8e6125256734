#pragma once
// The home screen's backdrop shader "Velmo/Home Backdrop": a ground quad behind the board on which a
// slanted wall and a sun are drawn in screen space. Its whole interface is the properties below; the
// board view sets them (board_view_framing.cpp).
//   "_GroundColor", "_WallColor", "_WallEndColor", "_SunColor", "_SunEndColor", "_ShadowColor" colours
//   "_ShadowStrength", "_IsSolstice"                                                   floats
//   "_ScreenGeometry" (W, H, wall x at the top, wall x at the bottom)                    pixels
//   "_SunGeometry"    (x, y, size, pixels per 720th of the height)                        pixels

namespace velmo::platform::gfx {
class ShaderLibrary;
struct ShaderSource;
}  // namespace velmo::platform::gfx

namespace velmo {

inline constexpr const char* HomeBackdropShader = "Velmo/Home Backdrop";

platform::gfx::ShaderSource HomeBackdropShaderSource();
// Adds (or replaces) the home backdrop shader in a library, before the renderer compiles it.
void AddHomeBackdropShader(platform::gfx::ShaderLibrary& library);

}  // namespace velmo
