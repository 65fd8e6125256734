// The preference file, as a damaged disk may leave it: it opens (empty when unreadable), keeps
// working, and what it saves reads back as the same entries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log.h"
#include "fuzz_check.h"
#include "platform/core/atomic_file.h"
#include "platform/core/json_preference_store.h"
#include "platform/core/temp_folder.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::TempFolder folder{"velmo-fuzz-preferences"};
    static const bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    const auto file = folder.Path() / "preferences.json";
    FUZZ_CHECK(
        platform::AtomicFile::Write(file, std::string_view(reinterpret_cast<const char*>(data), size)));

    platform::JsonPreferenceStore store(file);
    store.SetInt("fuzz-int", 7);
    store.SetString("fuzz-text", "\xD0\x96\xFF");  // a bad byte is written as U+FFFD
    FUZZ_CHECK(store.GetInt("fuzz-int") == 7);
    FUZZ_CHECK(store.Save());
    const auto first = platform::AtomicFile::Read(file);
    FUZZ_CHECK(first.has_value());

    platform::JsonPreferenceStore reopened(file);
    FUZZ_CHECK(reopened.GetInt("fuzz-int") == 7);
    FUZZ_CHECK(reopened.GetString("fuzz-text") == "\xD0\x96\xEF\xBF\xBD");
    FUZZ_CHECK(reopened.Save());
    FUZZ_CHECK(platform::AtomicFile::Read(file) == first);  // saving what was read changes nothing
    return 0;
}
