/*
 * Finds asset files by name under an ordered list of root folders and reads them whole. Each
 * lookup goes through Find, which checks the name, then tries every extension in one root before
 * moving to the next. Roots given to SetRoots replace the default ones until an empty list is set.
 * Found paths are not cached, so each lookup searches the disk again.
 */
#include "platform/core/resources.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "platform/core/atomic_file.h"

namespace velmo::platform {

namespace {

constexpr std::size_t MaxNameLength = 512;
constexpr std::array<std::string_view, 3> TextExtensions = {"", ".json", ".txt"};
// With x.png and x.json in a root but no plain x, LoadBytes("x") picks the .png while
// LoadText("x") picks the .json.
constexpr std::array<std::string_view, 6> ByteExtensions = {"", ".bytes", ".wav", ".png", ".json", ".txt"};

std::mutex rootsMutex;
std::vector<std::filesystem::path> customRoots;
std::atomic<std::uint64_t> rootsGeneration{0};

std::optional<std::filesystem::path> ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.parent_path();
}

std::vector<std::filesystem::path> DefaultRoots() {
    std::vector<std::filesystem::path> roots;
    if (auto folder = ExecutableFolder()) roots.push_back(*folder / "assets");
#ifdef VELMO_BUILD_ASSETS_DIR
    roots.emplace_back(VELMO_BUILD_ASSETS_DIR);
#endif
#ifdef VELMO_SOURCE_ASSETS_DIR
    roots.emplace_back(VELMO_SOURCE_ASSETS_DIR);
#endif
    return roots;
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

template <std::size_t N>
std::optional<std::filesystem::path> Find(std::string_view name,
                                          const std::array<std::string_view, N>& extensions) {
    // This check must come first: joining an absolute path would discard the root, and ".." would
    // climb out of it.
    if (!Resources::IsValidName(name)) return std::nullopt;
    for (const auto& root : Resources::Roots()) {
        for (auto extension : extensions) {
            // The extension is appended, not replaced, so "a.b" is tried as "a.b.json".
            auto candidate = root / (std::string(name) + std::string(extension));
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

bool Resources::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > MaxNameLength) return false;
    std::size_t start = 0;
    while (true) {
        // For the last segment find gives npos, which min turns into the end of the name. "Audio/"
        // leaves an empty segment after its slash and is refused.
        const std::size_t end = std::min(name.find('/', start), name.size());
        const auto segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment)
            if (!IsNameCharacter(c)) return false;
        if (end == name.size()) return true;
        start = end + 1;
    }
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    auto file = Find(name, TextExtensions);
    if (!file) return std::nullopt;
    auto text = AtomicFile::Read(*file);
    if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
}

std::optional<std::string> Resources::LoadBytes(std::string_view name) {
    auto file = Find(name, ByteExtensions);
    if (!file) return std::nullopt;
    return AtomicFile::Read(*file);
}

std::optional<std::filesystem::path> Resources::FindFile(std::string_view name) {
    return Find(name, ByteExtensions);
}

void Resources::SetRoots(std::vector<std::filesystem::path> roots) {
    std::lock_guard lock(rootsMutex);
    customRoots = std::move(roots);
    // Raised under the same lock as the change, but atomic so that RootsGeneration can read it
    // without locking.
    ++rootsGeneration;
}

std::uint64_t Resources::RootsGeneration() {
    return rootsGeneration.load();
}

std::vector<std::filesystem::path> Resources::Roots() {
    {
        std::lock_guard lock(rootsMutex);
        // Returns a copy, so a search under way is not disturbed by a later SetRoots.
        if (!customRoots.empty()) return customRoots;
    }
    return DefaultRoots();
}

}  // namespace velmo::platform
