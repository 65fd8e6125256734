#pragma once
// The pictures of avatars, league emblems and season awards: the game's own sprites below the
// resource folder "Cosmetics/". Only names from the look catalogue's lists are ever looked up (never
// a path built from a backend value as it stands); a missing or unreadable picture is none and
// stays hidden. Pictures are cached by path for the process; main thread only.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"

namespace velmo {

using CosmeticPicture = std::shared_ptr<const platform::ui2d::Bitmap>;

class CosmeticArtwork {
public:
    CosmeticArtwork() = delete;

    // The picture "Cosmetics/" + path, from the cache or loaded once (a missing one is cached as none).
    static CosmeticPicture Load(std::string_view path);
    // The avatar of a catalogue avatar id; an unknown id, or one of another kind, shows "avatar-sun".
    static CosmeticPicture Avatar(std::string_view id);
    // A listed league's emblem, else none.
    static CosmeticPicture League(std::string_view league);
    // The award of a listed edition and league, else the league's emblem.
    static CosmeticPicture Award(std::string_view edition, std::string_view league);
    // Linear search with exact comparison.
    static bool Known(std::span<const std::string> values, std::string_view value);
    // A child element named name holding the picture with its aspect ratio kept, not a hit target,
    // switched off when the picture is none.
    static platform::ui2d::Image& Place(platform::ui2d::Node& parent, const std::string& name,
                                        CosmeticPicture image);
};

// An image that keeps its picture's aspect ratio, centred in its rectangle.
class AspectImage final : public platform::ui2d::Image {
protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
};

}  // namespace velmo
