/*
 * Builds the paths of a font's subset files from its name and hands them to FontFace::Load. Loaded
 * faces stay in a map the library owns, so returned pointers last as long as it does. The overload
 * for family and weight composes a name and goes through the other one.
 */
#include "platform/fonts/font_library.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace velmo::platform {

namespace {
// Latin first: it carries the digits and punctuation that the other subsets leave out.
constexpr std::array<std::string_view, 3> Subsets{"latin", "latin-ext", "cyrillic"};
constexpr std::array<int, 4> Weights{400, 500, 600, 800};
}  // namespace

FontLibrary::FontLibrary(std::filesystem::path folder) : folder(std::move(folder)) {}

std::filesystem::path FontLibrary::DefaultFolder() {
    if (const char* overridden = std::getenv("VELMO_FONTS_DIR"); overridden && *overridden) return overridden;
#ifdef VELMO_FONTS_DIR
    return VELMO_FONTS_DIR;
#else
    return "Fonts/Ui";
#endif
}

const FontFace* FontLibrary::Get(std::string_view name) {
    auto found = faces.find(name);
    if (found != faces.end()) return found->second.get();
    std::vector<std::filesystem::path> files;
    // Every file of the list must exist, and list order is the order in which subsets are tried. A
    // failure is not stored, so the next call looks at the disk again.
    for (auto subset : Subsets) {
        auto path = folder / (std::string(name) + "-" + std::string(subset) + ".woff2");
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return nullptr;
        files.push_back(std::move(path));
    }
    auto face = FontFace::Load(std::string(name), files);
    if (!face) return nullptr;
    return faces.emplace(std::string(name), std::move(face)).first->second.get();
}

const FontFace* FontLibrary::Get(FontFamily family, int weight) {
    return Get(std::string(FamilyName(family)) + "-" + std::to_string(NearestWeight(weight)));
}

std::string_view FontLibrary::FamilyName(FontFamily family) {
    return family == FontFamily::Unbounded ? "Unbounded" : "GolosText";
}

// The strict comparison lets the lighter weight win a tie: 450 gives 400 and 700 gives 600.
int FontLibrary::NearestWeight(int weight) {
    int best = Weights.front();
    for (int candidate : Weights)
        if (std::abs(candidate - weight) < std::abs(best - weight)) best = candidate;
    return best;
}

}  // namespace velmo::platform
