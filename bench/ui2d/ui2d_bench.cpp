// The 2D layer's CPU work: laying out and meshing a busy screen (200 labels, 200 shapes), a still
// frame of the same screen, and measuring every interface text of the catalogue in both languages.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "localisation/ui_catalog.h"
#include "platform/fonts/font_library.h"
#include "platform/fonts/text_layout.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/text_label.h"
#include "support/interface_fonts.h"

namespace {

using namespace velmo;
using namespace velmo::platform;
using namespace velmo::platform::ui2d;

// A filled circle with a one-pixel fringe, as the interface's shapes draw it.
class Disc : public Graphic {
protected:
    // The mesh is a fan of triangles round the centre with a ring of quads outside it. The ring
    // indices are computed by hand from 1, so the mesh has to be empty on entry and the centre has
    // to be the first vertex added.
    void BuildMesh(Mesh& mesh) override {
        const Rect r = GetNode().LocalRect();
        const float radius = std::min(r.Width, r.Height) / 2, aa = PixelSize();
        // The segment count grows with the square root of the radius in pixels: with a pixel size
        // of 1, a radius of 100 gives 62.8, rounded up to 63. The smallest dots here have radius
        // 5, which gives 15 and is raised to the floor of 24.
        const int n = std::clamp(
            static_cast<int>(std::ceil(6.2832f * std::sqrt(std::max(1.0f, radius / aa)))), 24, 192);
        // The outer colour keeps the same red, green and blue with zero alpha, so the fringe fades
        // out without shifting towards another colour.
        const Rgba8 c = ToRgba8(GetColor()), clear{c.R, c.G, c.B, 0};
        const auto centre = mesh.Add(r.Center(), c);
        // Vertices go in as pairs after the centre: point i has its solid vertex at 1 + 2i and its
        // transparent one at 2 + 2i.
        for (int i = 0; i < n; ++i) {
            const float a = 6.2832f * static_cast<float>(i) / static_cast<float>(n);
            const Vec2 d{std::cos(a), std::sin(a)};
            mesh.Add(r.Center() + d * radius, c);
            mesh.Add(r.Center() + d * (radius + aa), clear);
        }
        for (int i = 0; i < n; ++i) {
            // The modulo closes the circle: with 24 segments the last one has a = 47 and b = 1,
            // back at the first pair.
            const auto a = static_cast<std::uint32_t>(1 + 2 * i),
                       b = static_cast<std::uint32_t>(1 + 2 * ((i + 1) % n));
            mesh.Triangle(centre, a, b);
            mesh.Quad(a, a + 1, b + 1, b);
        }
    }
};

struct Screen {
    Canvas canvas{velmo::testing::InterfaceFonts()};
    // These are borrowed pointers to components living under the canvas, kept so that a benchmark
    // can mark them dirty without walking the tree.
    std::vector<TextLabel*> labels;
    std::vector<Disc*> shapes;

    Screen() {
        canvas.SetScreenSize(2400, 1080);
        const char* words[] = {"Играть",   "Рейтинг", "Long backgammon", "Ход белых",
                               "Settings", "Сезон 4", "Friends online",  "Кости: 6 и 5"};
        // Rows fill a grid of 10 columns and 20 lines. Row 57 lands at x = 60 + 7 * 110 = 830 and
        // y = -20 - 5 * 26 = -150.
        for (int i = 0; i < 200; ++i) {
            Node& row = canvas.Root().CreateChild("Row " + std::to_string(i));
            row.SetAnchors({0, 1}, {0, 1});
            row.SetAnchoredPosition(
                {60.0f + static_cast<float>(i % 10) * 110, -20.0f - static_cast<float>(i / 10) * 26});
            row.SetSizeDelta({100, 24});
            auto& label = row.AddComponent<TextLabel>();
            label.SetFont(i % 3 == 0 ? FontFamily::Unbounded : FontFamily::GolosText, i % 3 == 0 ? 600 : 400);
            label.SetFontSize(14 + static_cast<float>(i % 4) * 2);
            // The row number makes all 200 texts different, although there are just eight phrases.
            label.SetText(std::string(words[i % 8]) + " " + std::to_string(i));
            label.SetAlignment(TextAlignH::Center, TextAlignV::Midline);
            labels.push_back(&label);
            Node& dot = row.CreateChild("Dot");
            dot.SetAnchors({0, 0.5f}, {0, 0.5f});
            dot.SetSizeDelta({10.0f + static_cast<float>(i % 5) * 6, 10.0f + static_cast<float>(i % 5) * 6});
            shapes.push_back(&dot.AddComponent<Disc>());
        }
        // The first layout happens here, so its cost stays outside the timed loops.
        canvas.ForceLayout();
    }
};

void LayoutAndMeshes(benchmark::State& state) {
    // Checked before the screen is built, because building it needs the fonts. The return matters
    // too: a skipped benchmark must not go on to its loop.
    if (!velmo::testing::InterfaceFonts().Get("GolosText-400")) {
        state.SkipWithError("interface fonts missing: run scripts/setup.sh");
        return;
    }
    Screen screen;
    bool wide = false;
    std::size_t vertices = 0;
    for (auto _ : state) {
        // A rotation-sized change: every rectangle moves and every mesh is rebuilt.
        wide = !wide;
        screen.canvas.SetScreenSize(wide ? 2340 : 2400, 1080);
        // Rows and dots have fixed sizes, so a new screen width moves them without resizing them.
        // Marking the graphics dirty by hand forces their meshes to be rebuilt as well.
        for (auto* label : screen.labels) label->SetVerticesDirty();
        for (auto* shape : screen.shapes) shape->SetVerticesDirty();
        screen.canvas.ForceLayout();
        vertices = screen.canvas.BuildDrawList().Vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(LayoutAndMeshes)->Unit(benchmark::kMicrosecond);

void StillFrame(benchmark::State& state) {
    if (!velmo::testing::InterfaceFonts().Get("GolosText-400")) {
        state.SkipWithError("interface fonts missing: run scripts/setup.sh");
        return;
    }
    Screen screen;
    // Nothing is changed or marked dirty between passes, so this times what a frame costs when the
    // screen stands still.
    for (auto _ : state) {
        screen.canvas.Update(1.0f / 60);
        benchmark::DoNotOptimize(screen.canvas.BuildDrawList().Commands.size());
    }
}
BENCHMARK(StillFrame)->Unit(benchmark::kMicrosecond);

void MeasureCatalogue(benchmark::State& state) {
    const FontFace* body = velmo::testing::InterfaceFonts().Get("GolosText-400");
    const FontFace* heading = velmo::testing::InterfaceFonts().Get("Unbounded-600");
    if (!body || !heading) {
        state.SkipWithError("interface fonts missing: run scripts/setup.sh");
        return;
    }
    const auto records = UiCatalog::Records();
    TextStyle style;
    style.Size = 22;
    style.Wrap = true;
    std::size_t characters = 0;
    // Summed before timing starts. size() counts bytes, not letters, which is what the throughput
    // figure at the end needs.
    for (const auto& record : records)
        characters += record.Entry.Russian().size() + record.Entry.English().size();
    for (auto _ : state) {
        float total = 0;
        for (const auto& record : records) {
            // Pointers let one loop cover both languages without copying the strings.
            for (const std::string* text : {&record.Entry.Russian(), &record.Entry.English()}) {
                // Reading and shaping are repeated for each text inside the timed loop, so the
                // result includes them as well as the measuring.
                const ShapedText shaped(*body, ReadText(*text, true), true);
                // The height is taken at a width limit of 320. Adding both results to a total that
                // is kept stops the compiler from dropping either call.
                total += PreferredWidth(shaped, style) + PreferredHeight(shaped, style, 320);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["texts"] = static_cast<double>(records.size() * 2);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * characters));
}
BENCHMARK(MeasureCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
