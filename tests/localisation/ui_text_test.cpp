/*
 * Checks that a UiText holds a key with its arguments, or a raw string, or nothing, and becomes a
 * string only when it is resolved. Resolving uses the current language unless one is passed in,
 * and hands that language down to nested texts. Arguments are fixed when the text is made, and raw
 * strings are inserted without being read as formats.
 */
#include "localisation/ui_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/errors.h"
#include "localisation/l.h"
#include "localisation/locale_fixture.h"

namespace velmo {
namespace {

using UiTextTest = testing::LocaleTest;

TEST_F(UiTextTest, KeyedTextFollowsTheCurrentLanguage) {
    const auto text = L::T("online.die_destination", 4);
    EXPECT_EQ(text.Key(), "online.die_destination");
    EXPECT_TRUE(text.IsKeyed());
    EXPECT_EQ(text.Resolve(), "Die 4. Select a destination");
    // The same object is resolved again after the switch; it must read the language on each call
    // and not keep the earlier English string.
    GameLocale::Initialize(UiLanguage::Russian, nullptr, true);
    EXPECT_EQ(text.Resolve(), "Кость 4. Выберите назначение");
    EXPECT_EQ(text.ToString(), "Кость 4. Выберите назначение");
    EXPECT_EQ(static_cast<std::string>(text), "Кость 4. Выберите назначение");
    EXPECT_EQ(text.Resolve(UiLanguage::English), "Die 4. Select a destination");
}

TEST_F(UiTextTest, NestedTextsResolveInTheRequestedLanguageThroughout) {
    // The current language differs from the one requested below, so an inner text that resolved by
    // itself in the current language would show up as Russian words in the English result.
    GameLocale::Initialize(UiLanguage::Russian, nullptr, true);
    const auto text = L::T("online.rng_verified", L::T("online.won"));
    EXPECT_EQ(text.Resolve(UiLanguage::English), "You won · dice verified");
    EXPECT_EQ(text.Resolve(), "Вы победили · кубики проверены");
    const auto deeper =
        L::T("play.result_reason", L::T("play.light_wins"), L::T("online.rng_incomplete", L::Raw("x")));
    // Two levels deep: x goes into the dice text, and that result becomes the second part of the
    // outer one.
    EXPECT_EQ(deeper.Resolve(UiLanguage::English), "Light wins · x · dice verification incomplete");
}

TEST_F(UiTextTest, RawTextsAreNeverParsed) {
    // Placeholders, unbalanced braces, markup and printf codes would each change or fail if the
    // string were parsed.
    for (const char* outside : {"{0}", "{", "}}{{", "<b>bold</b>", "{1:N0}", "%s%n", ""}) {
        const auto text = L::Raw(outside);
        EXPECT_TRUE(text.IsRaw());
        EXPECT_EQ(text.Key(), "");
        EXPECT_EQ(text.Resolve(), outside);
        // As an argument it is inserted, not formatted again.
        EXPECT_EQ(L::T("login.sent_to", text).Resolve(), std::string("Code sent to ") + outside);
        EXPECT_EQ(L::T("login.sent_to", std::string(outside)).Resolve(),
                  std::string("Code sent to ") + outside);
    }
    // A null pointer is accepted as an empty raw text, whereas a null key given to L::T throws.
    EXPECT_EQ(L::Raw(static_cast<const char*>(nullptr)).Resolve(), "");
    EXPECT_EQ(UiText::Raw("ok").Resolve(UiLanguage::Russian), "ok");
}

TEST_F(UiTextTest, NoneResolvesToTheEmptyString) {
    const UiText none;
    EXPECT_TRUE(none.IsNone());
    EXPECT_FALSE(static_cast<bool>(none));
    EXPECT_EQ(none.Key(), "");
    EXPECT_EQ(none.Resolve(), "");
    EXPECT_EQ(static_cast<std::string>(none), "");
    // A none argument inserts nothing.
    EXPECT_EQ(L::T("login.sent_to", none).Resolve(), "Code sent to ");
}

TEST_F(UiTextTest, ArgumentsAreCopiedWhenTheTextIsMade) {
    std::vector<UiTextArgument> arguments{std::int64_t{3}, std::string("Ann"), std::string("")};
    const auto text = L::TArgs("ranking.player_row", arguments);
    // Changing and then clearing the vector must not reach the text, which still shows Ann.
    arguments[1] = std::string("Bob");
    arguments.clear();
    EXPECT_EQ(text.Resolve(), "3.  Ann");
    std::string name = "Eve";
    const auto named = L::T("login.sent_to", name);
    // A text that kept only a view of name would now show Mallory.
    name = "Mallory";
    EXPECT_EQ(named.Resolve(), "Code sent to Eve");
    ASSERT_EQ(named.Arguments().size(), 1u);
}

TEST_F(UiTextTest, ArgumentKindsFormatInTheDisplayCulture) {
    GameLocale::Initialize(UiLanguage::Russian, nullptr, true);
    EXPECT_EQ(L::T("profile.export_ready", 12345u)
                  .Resolve()
                  .substr(0, std::string("Экспорт получен: 12\u00A0345").size()),
              "Экспорт получен: 12\u00A0345");
    // The decimal comma comes from the Russian culture, and the next line asks for English
    // explicitly while Russian is still current.
    EXPECT_EQ(L::T("social.seconds_short", 1.5).Resolve(), "1,5 с");
    EXPECT_EQ(L::T("social.seconds_short", static_cast<short>(-2)).Resolve(UiLanguage::English), "-2 s");
}

TEST_F(UiTextTest, NullOrEmptyKeysAreRefusedAtOnce) {
    // The key is checked when the text is made, so these throw without any call to Resolve. Null
    // and empty are told apart by the error type.
    EXPECT_THROW(L::T(static_cast<const char*>(nullptr)), ArgumentNullError);
    EXPECT_THROW(L::T(""), ArgumentError);
    try {
        L::T(std::string_view());
        FAIL();
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.ParamName(), "key");
    }
}

}  // namespace
}  // namespace velmo
