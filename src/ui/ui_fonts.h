#pragma once
// The interface's two fonts: the heading face "Unbounded-600" and the body face "GolosText-400", from
// the resource folder "Fonts/Ui/". The descriptors are constant; the faces come from the font library
// that the canvas was given. A missing font is a fatal set-up error (InvalidOperationError), checked
// once at start-up through Require, never a silent fallback.

#include <string>
#include <string_view>

#include "platform/fonts/font_face.h"
#include "platform/fonts/font_library.h"

namespace velmo {

struct UiFont {
    std::string Name;
    platform::FontFamily Family;
    int Weight;
};

class UiFonts {
public:
    UiFonts() = delete;

    static const UiFont& Heading();
    static const UiFont& Body();
    // The descriptor of the font resource "Fonts/Ui/" + name ("Unbounded-600").
    static UiFont Describe(std::string_view name);
    // The face of the named font in library; raises InvalidOperationError when its files are missing.
    static const platform::FontFace& Load(platform::FontLibrary& library, std::string_view name);
    // Loads the heading and body faces, so that a missing font stops start-up with a clear message.
    static void Require(platform::FontLibrary& library);
};

}  // namespace velmo
