// The records the device keeps between runs, as a damaged disk may leave them: the saved look
// ("cosmetic-look.v1" and the older "board-skin"), the synced settings read from the store, and a
// tracked rematch offer (its source match and ".until" expiry). Reading never raises, what is read
// writes back as the same record, and a stored offer is never tracked longer than a new one.
//
// The input is split at its first two zero bytes: the look text, the offer's source, its expiry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log.h"
#include "common/preference_store.h"
#include "fuzz_check.h"
#include "game/rematch_coordinator.h"
#include "platform/core/guid.h"
#include "screens/settings/synced_settings.h"
#include "shell/stored_look.h"

using namespace velmo;

namespace {

constexpr std::int64_t Now = 1'798'000'000'000;  // Unix milliseconds

std::string_view Next(std::string_view& rest) {
    const auto zero = rest.find('\0');
    const std::string_view piece = rest.substr(0, zero);
    rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view lookText = Next(rest);
    const std::string_view source = Next(rest);
    const std::string_view until = rest;

    // The look record on its own: whatever parses writes back to a text that parses to the same.
    if (const auto parsed = StoredLook::Parse(lookText)) {
        const std::string written = parsed->ToJson();
        const auto again = StoredLook::Parse(written);
        FUZZ_CHECK(again && again->ToJson() == written);
    }

    // The look and the switches from a store holding the damaged texts.
    MemoryPreferenceStore store;
    store.SetString("cosmetic-look.v1", std::string(lookText));
    store.SetString("board-skin", std::string(source));
    store.SetString(SyncedSettings::SoundKey, std::string(until));
    store.SetString(SyncedSettings::MusicKey, std::string(lookText.substr(0, 4)));
    const CosmeticLook look = StoredLook::Read(store);
    // The look read is stored: reading it again gives the same ids.
    const auto stored = StoredLook::Parse(store.GetString("cosmetic-look.v1"));
    FUZZ_CHECK(stored.has_value());
    FUZZ_CHECK(StoredLook::Read(store) == look);
    const MetaPreferences synced = SyncedSettings::Read(look, store);
    const CosmeticLook adopted = SyncedSettings::Look(synced);
    (void)SyncedSettings::LookToSave(synced, &look, false);
    (void)SyncedSettings::LookToSave(synced, nullptr, true);
    SyncedSettings::StoreSwitches(store, synced);
    FUZZ_CHECK(SyncedSettings::Read(adopted, store).soundEnabled == synced.soundEnabled);

    // The tracked rematch offer.
    if (const auto offer = RematchCoordinator::ReadStoredOffer(source, until, Now)) {
        FUZZ_CHECK(platform::Guid::IsCanonicalNonZero(offer->source));
        FUZZ_CHECK(offer->expiryMs > Now && offer->expiryMs <= Now + RematchCoordinator::TrackMilliseconds);
    }
    return 0;
}
