#pragma once
// The interface's two fonts: the heading face "Unbounded-600" and the body face "GolosText-400", from
// the resource folder "Fonts/Ui/". Each loads on first use and stays for the process. A missing font
// is a fatal set-up error (InvalidOperationError), never a silent fallback.

#include <string>
#include <string_view>

#include "platform/fonts/font_face.h"
#include "platform/fonts/font_library.h"

namespace velmo {

struct UiFont {
    std::string Name;
    platform::FontFamily Family;
    int Weight;
    const platform::FontFace* Face;
};

class UiFonts {
public:
    UiFonts() = delete;

    static const UiFont& Heading();
    static const UiFont& Body();
    // The font resource "Fonts/Ui/" + name ("Unbounded-600"); raises InvalidOperationError when its
    // files are missing.
    static UiFont Load(std::string_view name);
};

}  // namespace velmo
