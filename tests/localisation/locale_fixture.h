#pragma once
// Shared set-up for localisation tests: a known language and strictness per test (and, from the
// test support library, a capture of the error lines written to the log).

#include <gtest/gtest.h>

#include "localisation/game_locale.h"
#include "support/log_capture.h"

namespace velmo::testing {

// Starts every test in English with strict checks on and no persistence, and leaves it so.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override { GameLocale::Initialize(UiLanguage::English, nullptr, true); }
    void TearDown() override { GameLocale::Initialize(UiLanguage::English, nullptr, true); }
    static void UseReleaseChecks(UiLanguage language = UiLanguage::English) {
        GameLocale::Initialize(language, nullptr, false);
    }
};

}  // namespace velmo::testing
