// What the secure store and the preferences hold for support drafts and the diagnostics outbox, as
// a damaged store may hand them back. The first byte picks the reader. A stored draft envelope must
// never leave the account unable to save the next edit; the outbox never grows past its cap.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log.h"
#include "common/preference_store.h"
#include "fuzz_check.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "services/wire_json.h"
#include "services/play_diagnostics.h"
#include "services/secure_session_store.h"
#include "services/support_draft_store.h"

using namespace velmo;

namespace {

// The text is written straight to the scope's entry, beneath the draft store, so Open meets it as
// something an earlier run left. One reply is then taken through open, save, submit, restart and
// accept.
void SupportDrafts(const std::string& text) {
    platform::MemorySecureStorage storage;
    SecureSessionStore secure(storage);
    const auto scope =
        SupportDraftStore::Scope("https://api.example.test", "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d");
    // A text the secure store refuses leaves nothing to open, so the input ends here.
    if (!secure.TryWrite(scope, text)) return;
    SupportDraftStore store(secure);
    auto draft = store.Open(scope, "reply:5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d");
    FUZZ_CHECK(draft && draft->key == "reply:5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d");
    FUZZ_CHECK(store.Open(scope, *draft->key) == draft);
    FUZZ_CHECK(store.Save(scope));
    // Save takes only the scope, so an edit made through draft has to reach the store's own entry.
    // If draft were a detached copy, the comparison after the restart would fail.
    draft->body = "Where did my match go?";
    FUZZ_CHECK(store.Save(scope));
    const std::string submitted = SupportDraftStore::Trim(*draft->body);
    draft->pendingBody = submitted;
    draft->command = "0f8fad5b-d9cb-469f-a165-70867728950e";
    FUZZ_CHECK(store.Save(scope));
    // A second store over the same secure storage shares none of the first one's memory: what it
    // opens comes from what was saved.
    SupportDraftStore restarted(secure);
    auto again = restarted.Open(scope, *draft->key);
    FUZZ_CHECK(again->body == draft->body && again->command == draft->command);
    // The body is still the text that was submitted and the command matches, so accepting must
    // clear both.
    restarted.Accept(scope, *again, submitted, *draft->command);
    FUZZ_CHECK(again->body == "" && !again->command);
}

void Outbox(const std::string& text) {
    platform::FakeClock clock{0.1, 10.0};
    platform::ComponentHost host(clock);
    MemoryPreferenceStore preferences;
    // Consent and the damaged text are in place before Initialize, so the component starts with
    // both.
    preferences.SetInt(PlayDiagnostics::ConsentKey, 1);
    preferences.SetString(PlayDiagnostics::OutboxKey, text);
    PlayDiagnosticsSetup setup;
    setup.appVersion = "1.4.0";
    setup.screen = [] { return ScreenMetrics{2400, 1080, 420}; };
    setup.utcMilliseconds = [] { return std::int64_t{1798383600000}; };
    setup.processId = [] { return 4321; };
    setup.previousExit = [](std::int64_t, std::int64_t, std::int32_t) -> std::optional<std::string> {
        return std::string("crash");
    };
    auto diagnostics = host.AddComponent<PlayDiagnostics>(preferences, setup);
    diagnostics->Initialize(nullptr);
    // An event and an exception come on top of whatever the stored text held, so the cap is tested
    // against additions too.
    diagnostics->Observe("first_match");
    diagnostics->LogMessage(LogMessageType::Exception);
    for (int frame = 0; frame < 3; ++frame) host.Step();
    FUZZ_CHECK(diagnostics->Outbox().has_value());
    FUZZ_CHECK(diagnostics->Outbox()->pending->size() <= PlayDiagnostics::MaximumPending);
    // What it keeps reads back.
    FUZZ_CHECK(
        ParseRecord<PlayDiagnostics::Store>(preferences.GetString(PlayDiagnostics::OutboxKey)).has_value());
    // Withdrawing consent must remove the key itself; an empty outbox left under it would fail.
    diagnostics->SetConsent(false);
    FUZZ_CHECK(!preferences.HasKey(PlayDiagnostics::OutboxKey));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    // Without a first byte there is no reader to pick, and size - 1 would wrap round to a huge
    // length.
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        SupportDrafts(text);
    else
        Outbox(text);
    return 0;
}
