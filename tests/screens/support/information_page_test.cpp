// The About page on the small section context: the way back it keeps while the player moves to its
// licences and back, what its rows open, and which of the release's links it offers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "localisation/l.h"
#include "screens/section_context.h"
#include "screens/support/information_screen.h"
#include "shell/look_operations.h"
#include "support/interface_fonts.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

class NoLookOperations final : public LookOperations {
public:
    void CancelCosmeticPreview() override {}
    void ApplySkin(BoardSkin) override {}
    void EquipCosmetic(CosmeticSlot, const std::string&) override {}
    CosmeticPicture OwnBadgeArtwork(const ApiAccount&) override { return {}; }
};

class InformationPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        context = std::make_unique<SectionContext>(std::nullopt);
        information = std::make_unique<InformationScreen>(context->Context(), looks);
    }
    void TearDown() override {
        information.reset();
        context.reset();
    }
    // Presses the page's row of that catalogue key; false when the page has none.
    bool Press(const std::string& key) {
        platform::ui2d::Node* row = context->Named(key);
        if (!row) return false;
        std::vector<UiControl*> controls;
        row->GetComponentsInChildren(controls);
        if (controls.empty()) return false;
        // A new page fades in before it takes input.
        for (int i = 0; i < 30 && !controls.front()->IsInteractable(); ++i) context->Frame();
        controls.front()->Activate();
        context->Frame();
        return true;
    }

    NoLookOperations looks;
    std::unique_ptr<SectionContext> context;
    std::unique_ptr<InformationScreen> information;
};

TEST_F(InformationPage, TheWayBackIsTheScreenItWasFirstOpenedFrom) {
    context->section->BeginMeta(ScreenId::Friends, L::Raw("Friends"), nullptr, true);
    information->ShowInformation();
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Information);
    // To the licences and back again: the first way back stays.
    ASSERT_TRUE(Press("info.licenses"));
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::ComponentLicenses);
    context->section->Back().HandleBackKey();
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Information);
    EXPECT_TRUE(context->nav.Opened.empty());
    context->section->Back().HandleBackKey();
    EXPECT_EQ(context->nav.Opened, std::vector<std::string>{"ShowFriends"});
}

TEST_F(InformationPage, ItsRowsOpenTheRulesAndSupportAndOnlyHttpsLinks) {
    context->frame->NewScreen(ScreenId::Home);
    information->ShowInformation();
    ASSERT_TRUE(Press("info.rules"));
    ASSERT_TRUE(Press("support.title"));
    EXPECT_EQ(context->nav.Opened, (std::vector<std::string>{"ShowRulesReference", "ShowSupport"}));
    // Every link the page offers opens an https address on the device.
    int links = 0;
    for (const char* key : {"info.privacy", "info.terms", "info.support_site"})
        if (Press(key)) ++links;
    EXPECT_GT(links, 0);  // the packaged release names its addresses
    ASSERT_EQ(context->device.OpenedUrls.size(), static_cast<std::size_t>(links));
    for (const std::string& url : context->device.OpenedUrls) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    // Back from About opened from Home is Home.
    context->section->Back().HandleBackKey();
    EXPECT_EQ(context->nav.LastOpened(), "ShowHomeScreen");
}

}  // namespace
}  // namespace velmo::testing
