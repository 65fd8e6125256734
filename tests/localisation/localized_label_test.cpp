/*
 * Checks that a text set on a label through L::Set follows the current language for as long as the
 * label lives. FakeLabel stands in for a widget and records the last text and the number of
 * writes. Each test sets a text, switches GameLocale and looks at what reached the label,
 * including while its binding is disabled or the label is being destroyed.
 */
#include "localisation/localized_label.h"

#include <gtest/gtest.h>

#include <memory>

#include "localisation/l.h"
#include "localisation/locale_fixture.h"
#include "localisation/localized_text_target.h"

namespace velmo {
namespace {

struct FakeLabel : ILocalizedTextTarget {
    void SetText(std::string_view text) override {
        shown = text;
        ++writes;
    }
    // Starts as a value that no test sets, so writing an empty string can be told apart from not
    // writing at all.
    std::string shown = "untouched";
    int writes = 0;
};

using LocalizedLabelTest = testing::LocaleTest;

TEST_F(LocalizedLabelTest, BoundLabelFollowsLanguageChanges) {
    FakeLabel label;
    EXPECT_EQ(label.Localized(), nullptr);
    L::Set(label, L::T("common.retry"));
    ASSERT_NE(label.Localized(), nullptr);
    EXPECT_EQ(label.Localized()->Key(), "common.retry");
    EXPECT_EQ(label.shown, "Retry");
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(label.shown, "Повторить");

    // A second Set reuses the one binding.
    auto* binding = label.Localized();
    L::Set(label, L::Raw("Ann"));
    EXPECT_EQ(label.Localized(), binding);
    EXPECT_EQ(binding->Key(), "");
    EXPECT_EQ(label.shown, "Ann");
}

TEST_F(LocalizedLabelTest, NoneShowsTheEmptyString) {
    FakeLabel label;
    L::Set(label, UiText());
    EXPECT_EQ(label.shown, "");
}

TEST_F(LocalizedLabelTest, DisabledLabelIgnoresChangesAndRefreshesWhenEnabled) {
    FakeLabel label;
    L::Set(label, L::T("common.retry"));
    // This reference stays good across the second Set below, because Set reuses the label's one
    // binding.
    auto& binding = *label.Localized();
    binding.SetEnabled(false);
    // Counting writes also catches a refresh that would put the same text back.
    const int writes = label.writes;
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(label.writes, writes);
    EXPECT_EQ(label.shown, "Retry");
    // Binding while disabled refreshes once.
    L::Set(label, L::T("common.date_unavailable"));
    EXPECT_EQ(label.shown, "Дата недоступна");
    GameLocale::SetLanguage(UiLanguage::English);
    EXPECT_EQ(label.shown, "Дата недоступна");
    // The change to English was skipped while disabled, so enabling has to resolve the text again
    // and not just resume listening.
    binding.SetEnabled(true);
    EXPECT_EQ(label.shown, "Date unavailable");
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(label.shown, "Дата недоступна");
}

TEST_F(LocalizedLabelTest, DestroyedLabelsAreNotWritten) {
    auto survivor = std::make_unique<FakeLabel>();
    {
        auto gone = std::make_unique<FakeLabel>();
        L::Set(*gone, L::T("common.retry"));
        L::Set(*survivor, L::T("common.retry"));
    }
    GameLocale::SetLanguage(UiLanguage::Russian);  // would touch freed memory if the binding outlived it
    EXPECT_EQ(survivor->shown, "Повторить");
}

TEST_F(LocalizedLabelTest, ALanguageChangeHandlerMayDestroyAnotherLabel) {
    auto first = std::make_unique<FakeLabel>();
    auto second = std::make_unique<FakeLabel>();
    // The handler destroys second while the change is still being delivered. killer is declared
    // after second and so is destroyed first, which keeps the captured reference valid.
    ScopedSubscription<> killer(GameLocale::Changed(), [&] { second.reset(); });
    L::Set(*first, L::T("common.retry"));
    L::Set(*second, L::T("common.retry"));
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(first->shown, "Повторить");
    EXPECT_EQ(second, nullptr);
}

}  // namespace
}  // namespace velmo
