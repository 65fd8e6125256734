// The settings screen and the collection on the small section context in every window shape the
// game opens in, a tall one among them: the settings screen's texts keep to their places in both
// languages (no label wider or taller than its box, no word split, no text over a row's divider, every
// choice's text inside its capsule), and the collection's texts keep to their boxes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localisation/game_locale.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"
#include "screens/section_context.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/collection_section_view.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/settings_screen.h"
#include "screens/window_shapes.h"
#include "shell/screen_nodes.h"
#include "shell/text_fit.h"
#include "support/interface_fonts.h"
#include "ui/localized_text_label.h"
#include "ui/segmented.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

class WindowShapes : public WindowShapeFixture {
protected:
    void SetUp() override {
        WindowShapeFixture::SetUp();
        if (IsSkipped()) return;
        BuildSettingsPages(*context, collection, settings);
        Settle();
    }
    void ReleaseScreens() override {
        settings.reset();
        collection.reset();
    }
    std::unique_ptr<CollectionScreen> collection;
    std::unique_ptr<SettingsScreen> settings;
};

TEST_P(WindowShapes, EveryTextKeepsToItsPlaceInBothLanguages) {
    for (const auto language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Russian");
        GameLocale::SetLanguage(language);
        settings->ShowSettings();
        ASSERT_EQ(context->frame->CurrentScreen(), ScreenId::AccountSettings);
        Settle();
        ASSERT_TRUE(context->frame->CurrentScreenRoot());
        Node& root = context->frame->CurrentScreenRoot()->Rect();
        EXPECT_EQ(text_fit::Overflows(root), std::vector<std::string>{});
        EXPECT_EQ(text_fit::TextOverLines(root, 2), std::vector<std::string>{});
        std::vector<Segmented*> choices;
        root.GetComponentsInChildren(choices, true);
        ASSERT_FALSE(choices.empty());
        for (Segmented* choice : choices) {
            if (!choice->GetNode().ActiveInHierarchy()) continue;
            for (const auto& handle : choice->Choices()) {
                TextAction* button = handle.Get();
                if (!button || !button->Label()) continue;
                EXPECT_EQ(text_fit::Overflow(*button->Label()), "") << button->Label()->Text();
                // The choice's text stays inside its own part of the control, clear of its neighbour.
                const auto ink = text_fit::InkRect(*button->Label());
                const auto part = button->Rect().ScreenRect();
                EXPECT_TRUE(ink.XMin() >= part.XMin() - 0.5f && ink.XMax() <= part.XMax() + 0.5f)
                    << button->Label()->Text() << " drawn at " << text_fit::Describe(ink) << " in "
                    << text_fit::Describe(part);
            }
        }
    }
}

// Opened for the language, the screen shows the language choice whole, in every window shape.
TEST_P(WindowShapes, TheLanguageEntryShowsTheLanguageChoice) {
    settings->ShowLanguageSettings();
    ASSERT_EQ(context->frame->CurrentScreen(), ScreenId::AccountSettings);
    Settle();
    ASSERT_TRUE(context->frame->CurrentScreenRoot());
    Node* choice = FindNamed(&context->frame->CurrentScreenRoot()->Rect(), "Language settings");
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->ActiveInHierarchy());
    const auto shown = choice->ScreenRect();
    const auto screen = context->canvas.Root().ScreenRect();
    EXPECT_TRUE(shown.YMin() >= screen.YMin() && shown.YMax() <= screen.YMax())
        << text_fit::Describe(shown) << " on a screen of " << text_fit::Describe(screen);
}

// The collection's texts keep to their boxes in both languages.
TEST_P(WindowShapes, TheCollectionKeepsItsTextsInTheirBoxes) {
    for (const auto language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Russian");
        GameLocale::SetLanguage(language);
        collection->ShowCollectionScreen(false, false);
        Settle();
        ASSERT_TRUE(context->frame->CurrentScreenRoot());
        EXPECT_EQ(text_fit::Overflows(context->frame->CurrentScreenRoot()->Rect()),
                  std::vector<std::string>{});
    }
}

// Every board's description can be read whole in the collection's scrolling pane, and the
// category tabs keep air between their words, in both languages.
TEST_P(WindowShapes, TheCollectionShowsEveryDescriptionWholeAndKeepsItsTabsApart) {
    for (const auto language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Russian");
        GameLocale::SetLanguage(language);
        auto& screen = *collection;
        screen.ShowCollectionScreen(false, false);
        Settle();
        CollectionSectionView* view = screen.collectionView.Get();
        ASSERT_NE(view, nullptr);
        // The tabs: each word's letters at least 12 units from the next word's.
        Segmented* tabs = view->categories.Get();
        ASSERT_NE(tabs, nullptr);
        const float ppu = std::abs(tabs->GetNode().PixelsPerUnit());
        for (std::size_t i = 0; i + 1 < tabs->Choices().size(); ++i) {
            TextAction* left = tabs->Choices()[i].Get();
            TextAction* right = tabs->Choices()[i + 1].Get();
            ASSERT_TRUE(left && right && left->Label() && right->Label());
            const float gap =
                text_fit::InkRect(*right->Label()).XMin() - text_fit::InkRect(*left->Label()).XMax();
            EXPECT_GE(gap, 12 * ppu) << left->Label()->Text() << " and " << right->Label()->Text() << " "
                                     << gap / ppu << " units apart";
        }
        std::vector<std::string> ids;
        for (const auto& choice : screen.collectionChoices) ids.push_back(choice.Id);
        ASSERT_FALSE(ids.empty());
        for (const std::string& id : ids) {
            ASSERT_TRUE(view->chooseItem);
            view->chooseItem(id);
            Settle();
            view = screen.collectionView.Get();
            ASSERT_NE(view, nullptr);
            LocalizedTextLabel* text = view->description.Get();
            ASSERT_NE(text, nullptr);
            if (text->Text().empty()) continue;
            SCOPED_TRACE(text->Text());
            EXPECT_EQ(text_fit::Overflow(*text), "");
            // The whole text shows in the pane as it opens, no line cut at the pane's edge.
            Node* content = text->GetNode().Parent();
            ASSERT_TRUE(content && content->Parent());
            const auto ink = text_fit::InkRect(*text);
            const auto inside = content->Parent()->ScreenRect();
            EXPECT_GE(ink.YMin(), inside.YMin() - 0.5f)
                << text_fit::Describe(ink) << " in " << text_fit::Describe(inside);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapes, EveryWindowShape(), WindowShapeName);

}  // namespace
}  // namespace velmo::testing
