// The toolkit's CPU work for one screen of 100 shapes, the 23 glyphs and 6 die faces: building and
// laying it out (meshes included), and re-colouring it on a skin change. The counters show how many
// meshes a skin change rebuilt: shapes whose colours the two skins share are left alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/interface_fonts.h"
#include "platform/ui2d/canvas.h"
#include "support/interface_fonts.h"
#include "ui/die_face.h"
#include "ui/glyph.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_theme.h"

namespace {

using namespace velmo;
using platform::ui2d::Canvas;

// One canvas filled with 129 shapes: 100 mixed ones, 23 glyphs and 6 dice. The constructor does
// all the work, so creating a Screen is what the build benchmark times.
struct Screen {
    Canvas canvas{velmo::testing::InterfaceFonts()};

    template <typename T>
    T& Place(int index, float size, UiRole role) {
        // Puts the shape in a grid of 14 columns, 66 apart across and 56 down, from 20, 20. The
        // row uses integer division before the cast: index 128 is column 2, row 9, so it sits at
        // 152, 524. Sizes up to 60 wide and 48 high fit a cell without touching the next.
        T& shape = UiElements::Shape<T>(canvas.Root(), "Shape " + std::to_string(index), role);
        UiElements::Box(shape.GetNode(), 20.0f + static_cast<float>(index % 14) * 66,
                        20.0f + static_cast<float>(index / 14) * 56, size, size * 0.8f);
        return shape;
    }

    Screen() {
        canvas.SetScreenSize(2400, 1080);
        // Roles whose colours Solstice and Celadon share (Danger) and roles that differ.
        const UiRole roles[] = {UiRole::Accent, UiRole::Ink, UiRole::Danger, UiRole::Wall, UiRole::Danger};
        // Roles repeat every 5 shapes and kinds every 8. These share no factor, so within 40
        // shapes each kind meets each entry of the role list. Danger is listed twice and so
        // colours 40 of the 100.
        for (int i = 0; i < 100; ++i) {
            const UiRole role = roles[i % 5];
            switch (i % 8) {
                case 0:
                    Place<Disc>(i, 48, role);
                    break;
                case 1:
                    // Rings fall on i = 1, 9, 17 and so on, so this test dashes every other one,
                    // starting with the first.
                    Place<Ring>(i, 48, role).Dashed = i % 16 == 1;
                    break;
                case 2:
                    Place<Arc>(i, 48, role).SetSweep(-60, 200);
                    break;
                case 3:
                    Place<Capsule>(i, 60, role);
                    break;
                case 4:
                    Place<Hairline>(i, 60, role);
                    break;
                case 5:
                    // The angle is not wrapped: i = 5 gives 75, and i = 93 gives 1395.
                    Place<Triangle>(i, 40, role).Rotation = static_cast<float>(i * 15);
                    break;
                case 6:
                    Place<DotMeter>(i, 60, role).SetProgress(i % 5, 5);
                    break;
                default:
                    // The remainder runs from 0 to 6, so the tallies include both an empty and a
                    // full meter. The dot meters above stop at 4 of 5.
                    Place<TallyMeter>(i, 60, role).SetProgress(i % 7, 6);
                    break;
            }
        }
        for (int k = 0; k < GlyphKindCount; ++k) {
            // Every third glyph is Danger, 8 of the 23. With the 40 above, 48 of the 129 shapes
            // keep their colour on a skin change and 81 have roles that differ.
            auto& glyph = Place<Glyph>(100 + k, 44, k % 3 == 0 ? UiRole::Danger : UiRole::Ink);
            glyph.Kind = static_cast<GlyphKind>(k);
        }
        for (int d = 0; d < 6; ++d) {
            // Indices start at 123 because 100 shapes and 23 glyphs come before. Another glyph
            // kind would put the first die in an occupied cell.
            auto& die = Place<DieFace>(123 + d, 50, UiRole::Ink);
            die.SetValue(d + 1);
            die.SetState(static_cast<DieFaceState>(d % 3));
        }
        // Runs after all kinds, values and states are set, so the layout sees their final values.
        canvas.ForceLayout();
    }
};

void BM_BuildAndLayoutScreen(benchmark::State& state) {
    // The theme is global, so it is set before building and does not depend on which benchmark ran
    // earlier.
    UiTheme::Set(BoardSkin::Solstice);
    std::size_t vertices = 0;
    for (auto _ : state) {
        Screen screen;
        vertices = screen.canvas.BuildDrawList().Vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_BuildAndLayoutScreen)->Unit(benchmark::kMicrosecond);

void BM_SkinChange(benchmark::State& state) {
    UiTheme::Set(BoardSkin::Solstice);
    Screen screen;
    // Starts false to match Solstice, set above. The first pass therefore switches to Celadon, and
    // each later pass is a real change too.
    bool celadon = false;
    int rebuilt = 0, changes = 0;
    for (auto _ : state) {
        celadon = !celadon;
        UiTheme::Set(celadon ? BoardSkin::Celadon : BoardSkin::Solstice);
        // Must come between the skin change and the count, because the count belongs to the latest
        // layout.
        screen.canvas.ForceLayout();
        rebuilt += screen.canvas.LastRebuildCount();
        ++changes;
        benchmark::DoNotOptimize(screen.canvas.BuildDrawList().Vertices.data());
    }
    // Written by hand as 100 + 23 + 6, so it must be updated together with the shapes placed in
    // Screen.
    state.counters["meshes"] = 129;
    state.counters["rebuilt_per_change"] = changes ? static_cast<double>(rebuilt) / changes : 0;
    // An odd number of passes ends on Celadon, so the global skin is put back for whatever runs
    // next.
    UiTheme::Set(BoardSkin::Solstice);
}
BENCHMARK(BM_SkinChange)->Unit(benchmark::kMicrosecond);

}  // namespace
