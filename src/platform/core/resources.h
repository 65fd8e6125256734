#pragma once
// Resources: the app's own files, loaded by name ("AppConfig", "Legal/ThirdPartyNotices",
// "Audio/checker"). A name is a path of segments made of letters, digits, '_', '.' and '-' joined by
// '/', without empty, "." or ".." segments; anything else names nothing. A name is looked up as it
// stands and then with the usual extensions, in each asset root in order.
//
// The default roots are an "assets" folder next to the executable, the build tree's generated assets
// and the source tree's assets. Tests set their own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::platform {

class Resources {
public:
    // The text of a resource (a leading UTF-8 byte-order mark removed); tries "", ".json", ".txt".
    static std::optional<std::string> LoadText(std::string_view name);

    // The bytes of a resource; tries "", ".bytes", ".wav", ".png", ".json", ".txt".
    static std::optional<std::string> LoadBytes(std::string_view name);

    // The file a resource comes from (same look-up as LoadBytes), for readers that want a path (fonts).
    static std::optional<std::filesystem::path> FindFile(std::string_view name);

    static bool IsValidName(std::string_view name);

    // Replaces the roots searched (tests); an empty list restores the defaults.
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static void SetRoot(const std::filesystem::path& root) { SetRoots({root}); }
    static std::vector<std::filesystem::path> Roots();
    // Changes whenever SetRoots runs: what was found under the roots before may no longer be there.
    static std::uint64_t RootsGeneration();
};

}  // namespace velmo::platform
