// A section page follows a window resized under it (bare, under a sheet, or under a sheet whose field
// is being edited), whichever of the device and the canvas hears of the new size first: once the
// sheet closes, the heading, the rail and the content sit where a page built at the new size puts
// them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "localisation/l.h"
#include "platform/ui2d/input_field.h"
#include "screens/section_context.h"
#include "shell/screen_id.h"
#include "support/interface_fonts.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"

namespace velmo::testing {
namespace {

struct WindowSize {
    int Width, Height;
};

// What lies over the page while the window changes size.
enum class Over { Nothing, Sheet, EditedField };

struct ResizeCase {
    const char* name;
    WindowSize from, to;
    Over over;
    bool deviceFirst;  // the device reports the new size a frame before the canvas does
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
    *out << c.name;
}

// The page's frame: the parts that a stale layout moves.
const std::vector<std::string> FrameParts = {"Meta heading", "Section icons", "Meta back",
                                             "Section navigation", "Section content"};

std::vector<platform::ui2d::Rect> FrameRects(SectionContext& context) {
    std::vector<platform::ui2d::Rect> rects;
    for (const std::string& name : FrameParts) {
        platform::ui2d::Node* node = context.Named(name);
        EXPECT_NE(node, nullptr) << name;
        rects.push_back(node ? node->ScreenRect() : platform::ui2d::Rect{});
    }
    return rects;
}

void BeginFriendsPage(SectionContext& context) {
    context.section->BeginMeta(ScreenId::Friends, L::Raw("Friends"), nullptr, true);
    context.Frame();
    context.Frame();
}

class SectionResize : public ::testing::TestWithParam<ResizeCase> {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
    }
};

TEST_P(SectionResize, ThePageIsFramedForTheNewSizeOnceTheSheetCloses) {
    const ResizeCase& c = GetParam();
    std::vector<platform::ui2d::Rect> fresh;
    {
        SectionContext built(std::nullopt, c.to.Width, c.to.Height);
        BeginFriendsPage(built);
        fresh = FrameRects(built);
    }

    SectionContext context(std::nullopt, c.from.Width, c.from.Height);
    BeginFriendsPage(context);
    if (c.over == Over::EditedField) {
        InputBar& form = context.panel->FormPanel(
            "Friend ID form", L::Raw("Add a friend"), L::Raw("Their ID"), "Friend ID", L::Raw("ID"), "Send",
            L::Raw("Send"), [](const std::string&) {},
            static_cast<int>(platform::ui2d::ContentType::Standard), 32, false);
        ASSERT_NE(form.Field(), nullptr);
        context.canvas.SetSelected(&form.Field()->GetNode());
    } else if (c.over == Over::Sheet) {
        context.panel->OpenGamePanel(L::Raw("Your invitation"), L::Raw(""), false, true);
    }
    context.Frame();
    ASSERT_EQ(context.panel->IsOpen(), c.over != Over::Nothing);

    // The window changes size: one side hears of it a frame before the other.
    if (c.deviceFirst) {
        context.device.Width = c.to.Width;
        context.device.Height = c.to.Height;
    } else {
        context.canvas.SetScreenSize(c.to.Width, c.to.Height);
    }
    context.Frame();
    context.device.Width = c.to.Width;
    context.device.Height = c.to.Height;
    context.canvas.SetScreenSize(c.to.Width, c.to.Height);
    context.Frame();
    context.Frame();

    context.canvas.SetSelected(nullptr);
    context.panel->CloseDialog();
    context.Frame();
    context.Frame();

    const std::vector<platform::ui2d::Rect> resized = FrameRects(context);
    ASSERT_EQ(resized.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(FrameParts[i]);
        EXPECT_NEAR(resized[i].X, fresh[i].X, 1);
        EXPECT_NEAR(resized[i].Y, fresh[i].Y, 1);
        EXPECT_NEAR(resized[i].Width, fresh[i].Width, 1);
        EXPECT_NEAR(resized[i].Height, fresh[i].Height, 1);
    }
    // Above all, the heading and the rail's buttons stay on the screen.
    for (const char* name : {"Meta heading", "Meta back"}) {
        platform::ui2d::Node* node = context.Named(name);
        ASSERT_NE(node, nullptr) << name;
        const platform::ui2d::Rect rect = node->ScreenRect();
        EXPECT_GE(rect.Y, 0) << name;
        EXPECT_LE(rect.Y + rect.Height, static_cast<float>(c.to.Height) + 0.5f) << name;
    }
}

constexpr WindowSize Small{1280, 720}, Large{1920, 1080}, Tall{960, 1080};

INSTANTIATE_TEST_SUITE_P(
    Sizes, SectionResize,
    ::testing::Values(ResizeCase{"GrowUnderSheet", Small, Large, Over::Sheet, true},
                      ResizeCase{"ShrinkUnderSheet", Large, Small, Over::Sheet, true},
                      ResizeCase{"GrowUnderEditedField", Small, Large, Over::EditedField, true},
                      ResizeCase{"ShrinkUnderEditedField", Large, Small, Over::EditedField, true},
                      ResizeCase{"GrowBare", Small, Large, Over::Nothing, true},
                      ResizeCase{"GrowCanvasFirst", Small, Large, Over::Sheet, false},
                      ResizeCase{"ShrinkCanvasFirst", Large, Small, Over::EditedField, false},
                      ResizeCase{"TallUnderEditedField", Small, Tall, Over::EditedField, true},
                      ResizeCase{"WideFromTallUnderSheet", Tall, Large, Over::Sheet, true}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo::testing
