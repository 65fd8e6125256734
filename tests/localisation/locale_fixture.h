#pragma once
// Shared set-up for localisation tests: a known language and strictness per test, and a capture of
// the error lines written to the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log.h"
#include "localisation/game_locale.h"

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

// Records error-level log lines while alive.
class ErrorLogCapture {
public:
    ErrorLogCapture() {
        previous = Log::SetSink([this](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) lines.emplace_back(message);
        });
    }
    ~ErrorLogCapture() { Log::SetSink(std::move(previous)); }
    ErrorLogCapture(const ErrorLogCapture&) = delete;
    ErrorLogCapture& operator=(const ErrorLogCapture&) = delete;

    std::vector<std::string> lines;

private:
    Log::Sink previous;
};

}  // namespace velmo::testing
