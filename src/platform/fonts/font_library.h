#pragma once
// The interface's fonts, read from one folder that holds a file per face, weight and script subset
// ("Unbounded-600-latin.woff2", "GolosText-400-cyrillic.woff2", ...). A font is named by face and
// weight, "Unbounded-600"; each is read once and kept.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fonts/font_face.h"

namespace velmo::platform {

enum class FontFamily { Unbounded, GolosText };

class FontLibrary {
public:
    explicit FontLibrary(std::filesystem::path folder);

    // The folder the set-up step fills, as configured for this build.
    static std::filesystem::path DefaultFolder();

    // "Unbounded-600" and the like. Null when its files are missing.
    const FontFace* Get(std::string_view name);
    // The face at the stored weight nearest to weight (400, 500, 600 or 800).
    const FontFace* Get(FontFamily family, int weight);

    static std::string_view FamilyName(FontFamily family);
    static int NearestWeight(int weight);
    const std::filesystem::path& Folder() const { return folder; }

private:
    std::filesystem::path folder;
    std::map<std::string, std::unique_ptr<FontFace>, std::less<>> faces;
};

}  // namespace velmo::platform
