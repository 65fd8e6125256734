#pragma once
// The fonts of the tests' canvases, and the one check that every test drawing text makes first: are the
// interface fonts in this build tree? When they are not, the test fails with a single line that names the
// folder and the command that fetches them, instead of thirty tests failing for reasons that do not say so.

#include <optional>
#include <string>

#include "platform/fonts/font_library.h"

#ifndef VELMO_FETCH_COMMAND
#define VELMO_FETCH_COMMAND "bash scripts/setup.sh"
#endif

namespace velmo::testing {

// The test program's font library on the build tree's fonts, shared by its canvases so that each face
// loads once.
inline platform::FontLibrary& InterfaceFonts() {
    static platform::FontLibrary fonts(platform::FontLibrary::DefaultFolder());
    return fonts;
}

// Empty when every face and weight of the interface loads from fonts; otherwise the line to fail with.
inline std::optional<std::string> MissingInterfaceFonts(platform::FontLibrary& fonts = InterfaceFonts()) {
    for (auto family : {platform::FontFamily::Unbounded, platform::FontFamily::GolosText}) {
        for (int weight : {400, 500, 600, 800}) {
            if (fonts.Get(family, weight)) continue;
            return "interface fonts missing from " + fonts.Folder().string() +
                   ": run `" VELMO_FETCH_COMMAND "` in the source tree, then build again";
        }
    }
    return std::nullopt;
}

}  // namespace velmo::testing
