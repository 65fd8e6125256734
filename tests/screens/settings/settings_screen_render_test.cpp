// The settings screen on the small section context, drawn through SDL's offscreen driver (the 2D
// layer) in both languages; the PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <memory>

#include "localisation/game_locale.h"
#include "platform/offscreen_gl.h"
#include "screens/section_render_fixture.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/settings_screen.h"
#include "shell/look_keeper.h"

namespace velmo::testing {
namespace {

// The settings (and the collection they open) with the look keeper and the sync set up as the app
// does at its start.
class SectionScreensRender : public SectionRenderFixture {
protected:
    void SetUp() override {
        SectionRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BuildSettingsPages(*context, collection, settings);
        Frame();
        Frame();
    }
    void TearDown() override {
        settings.reset();
        collection.reset();
        SectionRenderFixture::TearDown();
    }
    void Draw(const std::string& name) { DrawPicture("screens_" + name); }

    std::unique_ptr<CollectionScreen> collection;
    std::unique_ptr<SettingsScreen> settings;
};

TEST_F(SectionScreensRender, TheSettingsScreenInBothLanguages) {
    for (const auto language : {UiLanguage::Russian, UiLanguage::English}) {
        GameLocale::SetLanguage(language);
        settings->ShowSettings();
        ASSERT_EQ(context->frame->CurrentScreen(), ScreenId::AccountSettings);
        Draw(language == UiLanguage::Russian ? "settings_ru" : "settings_en");
    }
    settings->ShowLanguageSettings();
    Draw("settings_language");
}

}  // namespace
}  // namespace velmo::testing
