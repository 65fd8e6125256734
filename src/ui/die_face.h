#pragma once
// A small die of the interface (die tags, route markers, the gallery): a rounded face with pips in
// the palette's colours, faded when used, slashed when blocked, and in the move-mark colours when it
// marks a die that a move target uses. It ignores its tint.

#include <cstdint>
#include <string_view>

#include "ui/ui_graphic.h"

namespace velmo {

enum class DieFaceState : std::int32_t { Fresh = 0, Used = 1, Blocked = 2 };

class DieFace final : public UiGraphic {
public:
    int Value() const { return value; }
    // Clamped to 1..6.
    void SetValue(int v);
    DieFaceState State() const { return state; }
    void SetState(DieFaceState s);
    // Set before the first build.
    bool IsTargetMark = false;

    // "#" + hex, as ThemeCatalog::Hex reads it.
    static UiColor ColorOf(std::string_view hex);
    // The face and pip colours for the palette and skin, before the Used fade.
    struct Colors {
        UiColor Face, Pips;
    };
    static Colors ColorsFor(const UiPalette& palette, bool prism, bool highContrast, bool targetMark);

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override;
    std::size_t PaletteInputs(const UiPalette& palette, UiColor* out) const override;

private:
    int value = 1;
    DieFaceState state = DieFaceState::Fresh;
};

}  // namespace velmo
