// The panel forms in all five skins on the small section context (no app object, no board), drawn
// through SDL's offscreen driver: the action capsule and the field's underline stand out from the
// disc behind them (the accent is the disc's own colour in most skins), and the capsule's label
// stands out from the capsule. The PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/offscreen_gl.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "rules/cosmetic_look.h"
#include "screens/account/account_pages.h"
#include "screens/account/email_access_flow.h"
#include "screens/section_render_fixture.h"
#include "screens/social/friend_invites.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "ui/board_skin.h"
#include "ui/input_bar.h"
#include "ui/primary_capsule.h"
#include "ui/skin_names.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

struct Pixel {
    float r, g, b;
};

float Luminance(const Pixel& p) {
    auto channel = [](float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(p.r) + 0.7152f * channel(p.g) + 0.0722f * channel(p.b);
}

float Contrast(const Pixel& a, const Pixel& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

struct FormCase {
    const char* name;
    std::function<void()> open;
    const char* action;
};

// The sign-in sheets (with the account's pages) and the invitation join form, on the small context.
class FormSkinsRender : public SectionRenderFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SectionRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pages = std::make_unique<AccountPages>(*context);
        invites = std::make_unique<FriendInvites>(context->Context());
    }
    void TearDown() override {
        invites.reset();
        pages.reset();
        SectionRenderFixture::TearDown();
    }
    BoardSkin Skin() const { return static_cast<BoardSkin>(GetParam()); }

    static platform::ui2d::Node* FindActive(platform::ui2d::Node& node, const std::string& name) {
        if (node.Name() == name && node.ActiveInHierarchy() && !node.IsDestroyPending()) return &node;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (auto* found = FindActive(node.Child(i), name)) return found;
        return nullptr;
    }
    // The drawn colour at a point in screen pixels from the bottom left.
    Pixel At(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, PictureWidth - 1);
        const int py = std::clamp(PictureHeight - 1 - static_cast<int>(y), 0, PictureHeight - 1);
        const std::size_t i =
            (static_cast<std::size_t>(py) * PictureWidth + static_cast<std::size_t>(px)) * 4;
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f};
    }
    void Draw(const std::string& file) {
        DrawPicture(file);
        pixels = platform::ReadFramebuffer(PictureWidth, PictureHeight);
    }

    std::vector<std::uint8_t> pixels;
    std::unique_ptr<AccountPages> pages;
    std::unique_ptr<FriendInvites> invites;
};

TEST_P(FormSkinsRender, TheActionCapsuleAndTheUnderlineStandOutFromTheDisc) {
    context->looks->SaveLook(CosmeticLook::Default().WithCollection(CosmeticLook::BoardId(Skin())), false);
    ASSERT_EQ(UiTheme::CurrentSkin(), Skin());
    const FormCase forms[] = {
        {"email", [this] { pages->email.ShowEmailLogin(EmailAccessScreen::Callback()); }, "Send code"},
        {"join", [this] { invites->JoinInviteDialog(); }, "Join"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(std::string(form.name) + " in " + SkinName(Skin()));
        // The forms open from Home.
        context->frame->NewScreen(ScreenId::Home);
        for (int i = 0; i < 5; ++i) Frame();
        form.open();
        Draw(std::string("form_") + form.name + "_" + SkinName(Skin()));
        platform::ui2d::Node* action = FindActive(context->canvas.Root(), form.action);
        ASSERT_NE(action, nullptr);
        const auto rect = action->ScreenRect();
        ASSERT_GT(rect.Width, 20);
        // The capsule's fill above its label, the disc just above the capsule.
        const Pixel fill = At(rect.X + rect.Width / 2, rect.Y + rect.Height * 0.85f);
        const Pixel disc = At(rect.X + rect.Width / 2, rect.YMax() + 4);
        EXPECT_GE(Contrast(fill, disc), 3.0f) << "the action reads as bare text on the disc";
        // The label's ink: the pixel across the capsule's midline that differs most from the fill.
        float best = 1;
        for (float x = rect.X + rect.Height / 2; x < rect.XMax() - rect.Height / 2; x += 1)
            for (float dy : {-2.0f, 0.0f, 2.0f})
                best = std::max(best, Contrast(fill, At(x, rect.Y + rect.Height / 2 + dy)));
        EXPECT_GE(best, 3.0f) << "the action's label does not stand out from its capsule";
        // The field's underline against the disc under it.
        platform::ui2d::Node* underline = nullptr;
        for (const char* field : {"Email", "Join code"})
            if (auto* node = FindActive(context->canvas.Root(), field)) underline = node->Find("Underline");
        ASSERT_NE(underline, nullptr);
        const auto line = underline->ScreenRect();
        const Pixel stroke = At(line.X + line.Width / 2, line.Y + line.Height / 2);
        const Pixel below = At(line.X + line.Width / 2, line.Y - 4);
        EXPECT_GE(Contrast(stroke, below), 1.8f) << "the underline vanishes into the disc";
        context->panel->CloseDialog();
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, FormSkinsRender, ::testing::Range(0, BoardSkinCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(SkinName(static_cast<BoardSkin>(info.param)));
                         });

}  // namespace
}  // namespace velmo::testing
