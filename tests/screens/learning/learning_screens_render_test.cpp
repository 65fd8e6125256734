// The lessons library, a lesson group, the rules list and a chapter page with its diagram on the
// small section context, drawn through SDL's offscreen driver in both languages; the PNGs stay in the
// build tree. Probes: the progress dots of completed lessons are drawn in the accent colour and the
// others are not, and the chapter's diagram fills its part of the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "localisation/game_locale.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "rules/training_lessons.h"
#include "screens/learning/lessons_library_screen.h"
#include "screens/learning/rules_reference_screen.h"
#include "screens/section_context.h"
#include "sessions/local_match_controller.h"
#include "shell/screen_nodes.h"
#include "support/interface_fonts.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Renders the learning screens into a hidden window and reads the framebuffer back, once per
// language. The fixture builds the window, the renderer, the section context and then the two
// screens; a test shows a screen, Draw lets it settle and returns its pixels, and the test
// compares colours at positions taken from the node tree. The pixels are a snapshot, so nodes have
// to be looked up while the same screen is still showing. The canvas and the framebuffer share
// this size, which lets node rectangles serve as pixel coordinates.
constexpr int Width = 640;
constexpr int Height = 360;

Node* Deep(Node* root, const std::string& name) {
    return FindNamed(root, name);
}

class LearningScreensRender : public ::testing::Test, public ::testing::WithParamInterface<UiLanguage> {
protected:
    void SetUp() override {
        // SDL reads this variable when its video system starts, so it has to be set before the
        // window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // A skip here leaves the pointers null; TearDown still runs, and resetting a null
        // unique_ptr does nothing.
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::SetLanguage(GetParam());
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "learning", .Width = Width, .Height = Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        context = std::make_unique<SectionContext>(std::nullopt, Width, Height);
        library = std::make_unique<LessonsLibraryScreen>(context->Context());
        rules = std::make_unique<RulesReferenceScreen>(context->Context());
        rules->UseLibrary(*library);
        Frame();
        Frame();
    }
    void TearDown() override {
        // Torn down in reverse of construction: the rules screen was given the library, and both
        // were built from the context. The language is process-wide, so it goes back to English
        // for tests that follow.
        rules.reset();
        library.reset();
        context.reset();
        GameLocale::SetLanguage(UiLanguage::English);
    }
    void Frame() { context->Frame(); }

    // Draws the settled screen, keeps its PNG and answers the pixels.
    std::vector<std::uint8_t> Draw(const std::string& name) {
        // Thirty frames let layout and transitions finish before the picture is taken.
        for (int i = 0; i < 30; ++i) Frame();
        // Magenta shows up in the PNG wherever the screen paints nothing.
        renderer.Clear(1, 0, 1, 1);
        renderer.Render(context->canvas.BuildDrawList(), context->canvas.Atlas());
        auto pixels = platform::ReadFramebuffer(Width, Height);
        const std::string language = GetParam() == UiLanguage::English ? "en" : "ru";
        EXPECT_TRUE(platform::WritePng(
            std::string(VELMO_TEST_OUTPUT_ROOT) + "/learning_" + name + "_" + language + ".png", Width,
            Height, pixels));
        return pixels;
    }
    Node* On(const std::string& name) {
        return Deep(
            context->frame->CurrentScreenRoot() ? &context->frame->CurrentScreenRoot()->Rect() : nullptr,
            name);
    }
    static platform::ui2d::Rgba8 Pixel(const std::vector<std::uint8_t>& pixels, int x, int y) {
        // Callers count y from the bottom, while the buffer starts with the top row, so the row is
        // flipped: y = 0 reads row 359 of 360. Four bytes make one pixel. There is no bounds
        // check, so x and y must lie inside the frame.
        const std::size_t i =
            (static_cast<std::size_t>(Height - 1 - y) * Width + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // Compares the colour channels with a small allowance for rounding and blending; alpha is
    // ignored.
    static bool Near(platform::ui2d::Rgba8 a, platform::ui2d::Rgba8 b, int tolerance = 6) {
        return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance &&
               std::abs(a.B - b.B) <= tolerance;
    }
    // The colour at the centre of a node, in screen pixels from the bottom-left corner.
    static platform::ui2d::Rgba8 Centre(const std::vector<std::uint8_t>& pixels, Node& node) {
        const auto r = node.ScreenRect();
        return Pixel(pixels, static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::unique_ptr<SectionContext> context;
    std::unique_ptr<LessonsLibraryScreen> library;
    std::unique_ptr<RulesReferenceScreen> rules;
};

TEST_P(LearningScreensRender, TheLibraryAndAGroupShowTheProgress) {
    const auto& lessons = TrainingLessons::All();
    // The marks are written before the library is shown, so the screen is built from them.
    for (int i : {0, 1, 2, 5})
        context->preferences.SetInt(
            LocalMatchController::LessonCompleteKeyPrefix + lessons[static_cast<std::size_t>(i)].Id(), 1);
    library->ShowTrainingLibrary();
    const auto pixels = Draw("library");
    const auto accent = platform::ui2d::ToRgba8(UiTheme::Palette().Accent());
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        Node* dot = On("Lesson progress " + lessons[i].Id());
        ASSERT_NE(dot, nullptr);
        // Must repeat the indices stored above. The comparison below works both ways: a completed
        // dot has to match the accent and an open one has to miss it.
        const bool done = i <= 2 || i == 5;
        EXPECT_EQ(Near(Centre(pixels, *dot), accent), done) << lessons[i].Id();
    }
    library->ShowLessonGroup(0, {});
    Draw("group");
}

TEST_P(LearningScreensRender, TheRulesListAndAChapterWithItsDiagram) {
    rules->ShowRulesReference();
    Draw("rules");
    for (int chapter : {0, 4}) {
        rules->ShowRuleChapter(chapter);
        const auto pixels =
            Draw("chapter_" + TrainingLessons::Reference()[static_cast<std::size_t>(chapter)].Id());
        Node* diagram = On("Rule diagram");
        ASSERT_NE(diagram, nullptr);
        // The board of the diagram covers the middle of its box: hardly any of it is the page.
        const auto page = platform::ui2d::ToRgba8(UiTheme::Palette().Paper());
        const auto r = diagram->ScreenRect();
        // These minimum sizes also keep the sample count above zero for the division below: 40% of
        // 100 by 60 pixels at a step of 2 is about 20 by 12 samples.
        ASSERT_GT(r.Width, 100);
        ASSERT_GT(r.Height, 60);
        int drawn = 0, total = 0;
        // Samples the middle 40% in each direction, leaving out the margins around the board.
        for (int y = static_cast<int>(r.Y + r.Height * 0.3f); y < static_cast<int>(r.Y + r.Height * 0.7f);
             y += 2)
            for (int x = static_cast<int>(r.X + r.Width * 0.3f); x < static_cast<int>(r.X + r.Width * 0.7f);
                 x += 2) {
                ++total;
                // A tighter tolerance than the default, so that a pale board tone still counts as
                // drawn.
                if (!Near(Pixel(pixels, x, y), page, 3)) ++drawn;
            }
        EXPECT_GT(static_cast<double>(drawn) / total, 0.9) << chapter;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LearningScreensRender,
                         ::testing::Values(UiLanguage::Russian, UiLanguage::English), [](const auto& info) {
                             // GoogleTest appends this to the test name, where letters and digits
                             // are allowed but spaces and dashes are not.
                             return info.param == UiLanguage::Russian ? "Russian" : "English";
                         });

}  // namespace
}  // namespace velmo::testing
