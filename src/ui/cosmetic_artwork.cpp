/*
 * Turns catalogue names into picture paths and shows the result at its own proportions. Avatar,
 * League and Award check the name against the catalogue, build a path and pass it to Load, which
 * answers from one static map or reads the PNG file. Place gives the picture to an AspectImage in
 * a new child node, and BuildMesh later fits it into that node's rectangle. None is a null pointer
 * throughout, so callers need no separate error path.
 */
#include "ui/cosmetic_artwork.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/core/resources.h"
#include "platform/gfx2d/ui_renderer.h"
#include "rules/cosmetic_catalog.h"

namespace velmo {

namespace {

// The pictures read so far, by path. They were found through the resource folders of their time: when
// those change, what was read (or found missing) may no longer be what the folders hold.
std::map<std::string, CosmeticPicture, std::less<>>& Cache() {
    static std::map<std::string, CosmeticPicture, std::less<>> cache;
    static std::uint64_t generation = platform::Resources::RootsGeneration();
    // The comparison is made on each access, so a folder change takes effect at the next Load.
    // Pictures handed out earlier stay alive through their shared pointers.
    if (const std::uint64_t now = platform::Resources::RootsGeneration(); now != generation) {
        cache.clear();
        generation = now;
    }
    return cache;
}

constexpr std::string_view AvatarPrefix = "avatar-";

}  // namespace

CosmeticPicture CosmeticArtwork::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    CosmeticPicture picture;
    const std::string name = "Cosmetics/" + std::string(path);
    if (platform::Resources::IsValidName(name))
        if (auto file = platform::Resources::FindFile(name)) {
            auto bitmap = platform::ReadPng(*file);
            // A file that cannot be decoded, or whose picture has a side of zero, leaves the
            // pointer null like a missing file.
            if (bitmap && bitmap->Width > 0 && bitmap->Height > 0) picture = std::move(bitmap);
        }
    cache.emplace(std::string(path), picture);
    return picture;
}

CosmeticPicture CosmeticArtwork::Avatar(std::string_view id) {
    const CosmeticDefinition* definition = CosmeticCatalog::Find(id);
    // The fallback keeps the prefix too, because the last line cuts the prefix's seven characters
    // from whichever id is left: "avatar-sun" loads "avatars/sun".
    if (!definition || definition->Kind() != CosmeticCatalog::AvatarKind ||
        !definition->Id().starts_with(AvatarPrefix))
        id = "avatar-sun";
    return Load("avatars/" + std::string(id.substr(AvatarPrefix.size())));
}

CosmeticPicture CosmeticArtwork::League(std::string_view league) {
    if (!Known(CosmeticCatalog::Leagues(), league)) return nullptr;
    return Load("leagues/" + std::string(league));
}

CosmeticPicture CosmeticArtwork::Award(std::string_view edition, std::string_view league) {
    // Both names must be listed before either becomes part of a path. With an unknown league the
    // fallback yields none as well, since League tests it again.
    if (Known(CosmeticCatalog::RewardEditions(), edition) && Known(CosmeticCatalog::Leagues(), league))
        return Load("seasons/" + std::string(edition) + "/" + std::string(league));
    return League(league);
}

bool CosmeticArtwork::Known(std::span<const std::string> values, std::string_view value) {
    for (const std::string& item : values)
        if (item == value) return true;
    return false;
}

platform::ui2d::Image& CosmeticArtwork::Place(platform::ui2d::Node& parent, const std::string& name,
                                              CosmeticPicture image) {
    platform::ui2d::Node& node = parent.CreateChild(name);
    auto& element = node.AddComponent<AspectImage>();
    element.SetRaycastTarget(false);
    // Read before the move below, which leaves image empty.
    const bool shown = image != nullptr;
    element.SetBitmap(std::move(image));
    node.SetActive(shown);
    return element;
}

void AspectImage::BuildMesh(platform::ui2d::Mesh& mesh) {
    const auto& bitmap = GetBitmap();
    if (!bitmap || bitmap->Width <= 0 || bitmap->Height <= 0) return;
    const platform::ui2d::Rect r = GetNode().LocalRect();
    const float aspect = static_cast<float>(bitmap->Width) / static_cast<float>(bitmap->Height);
    float w = r.Width, h = r.Height;
    // A 200 by 100 picture has aspect 2. In a 300 by 100 rectangle the ratio 3 is larger, so the
    // width shrinks to 200; in a 100 by 100 one the height shrinks to 50. The lower bound on h
    // avoids dividing by zero in a flat rectangle.
    if (w / std::max(h, 1e-6f) > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    const platform::ui2d::Vec2 c = r.Center();
    const auto colour = platform::ui2d::ToRgba8(GetColor());
    // Texture rows run from the top of the picture down.
    const auto a = mesh.Add({c.x - w / 2, c.y - h / 2}, colour, {0, 1});
    const auto b = mesh.Add({c.x - w / 2, c.y + h / 2}, colour, {0, 0});
    const auto d = mesh.Add({c.x + w / 2, c.y + h / 2}, colour, {1, 0});
    const auto e = mesh.Add({c.x + w / 2, c.y - h / 2}, colour, {1, 1});
    // The corners go round the edge: lower left, upper left, upper right, lower right.
    mesh.Quad(a, b, d, e);
}

}  // namespace velmo
