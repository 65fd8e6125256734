/*
 * Turns play events into records of an outbox that is stored in the preferences and sent in
 * batches. StartSession loads or replaces the outbox and sets the session id, and Observe does
 * nothing until both exist. Sending is a small state machine: ScheduleUpload goes from idle to
 * waiting, Update calls UploadStep once the delay is over, and Uploaded sends the next batch or
 * waits again. Cancelling a request leaves its records in place, so they go out again with the
 * same event ids.
 */
#include "services/play_diagnostics.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "common/preference_store.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/core/guid.h"
#include "services/previous_exit.h"
#include "services/velmo_api_client.h"

namespace velmo {

PlayDiagnostics::PlayDiagnostics(IPreferenceStore& preferences, PlayDiagnosticsSetup value)
    : preferences(preferences), setup(std::move(value)) {
    if (!setup.screen) setup.screen = [] { return ScreenMetrics{}; };
    if (!setup.utcMilliseconds)
        setup.utcMilliseconds = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    if (!setup.processId) setup.processId = [] { return static_cast<std::int32_t>(::getpid()); };
    if (!setup.previousExit) setup.previousExit = PreviousExit::Reason;
}

PlayDiagnostics::~PlayDiagnostics() {
    if (api && accountChangedToken) api->AccountChanged.Unsubscribe(accountChangedToken);
}

void PlayDiagnostics::Initialize(VelmoApiClient* client) {
    if (api && accountChangedToken) api->AccountChanged.Unsubscribe(accountChangedToken);
    api = client;
    if (api) accountChangedToken = api->AccountChanged.Subscribe([this] { AccountChanged(); });
    if (Enabled()) StartSession();
}

bool PlayDiagnostics::Enabled() const {
    return preferences.GetInt(ConsentKey, 0) == 1;
}

std::string PlayDiagnostics::DeviceClass(const ScreenMetrics& screen) {
    if (!(screen.dpi > 0)) return "other";
    const double shorter = std::min(screen.widthPixels, screen.heightPixels);
    // Density-independent size is pixels * 160 / dpi: 1200 pixels at 320 dpi give 600, a tablet,
    // while 1080 at 480 dpi give 360, a phone.
    return shorter * 160.0 / screen.dpi >= 600 ? "tablet" : "phone";
}

std::optional<std::string> PlayDiagnostics::CurrentAccountId() const {
    if (!api || !api->Account() || !api->Account()->id || api->Account()->id->empty()) return std::nullopt;
    return *api->Account()->id;
}

double PlayDiagnostics::Now() const {
    // Without a host the time stays 0, so an upload scheduled for 0 + 2 seconds does not come due.
    return Host() ? Host()->Clock().RealtimeSinceStartup() : 0;
}

std::string PlayDiagnostics::ExitKind(std::int64_t start, std::int64_t end, std::int32_t pid) const {
    try {
        return setup.previousExit(start, end, pid).value_or("");
    } catch (...) {
        return "";
    }
}

void PlayDiagnostics::StartSession() {
    std::optional<Store> outbox;
    if (const auto text = preferences.GetString(OutboxKey, ""); !text.empty())
        outbox = ParseRecord<Store>(text);
    if (!outbox) outbox = Store{};
    if (!outbox->pending) outbox->pending = std::vector<Record>();
    const auto id = CurrentAccountId();
    // An outbox without an owner is kept and passes to the current account. One with an owner is
    // replaced unless that same account is signed in, so being signed out counts as a different
    // account.
    if (outbox->owner && !outbox->owner->empty() && outbox->owner != id)
        outbox = Store{.pending = std::vector<Record>()};
    outbox->owner = id;
    local = std::move(outbox);

    const auto now = setup.utcMilliseconds();
    // A clock set back can put the last start after now; the range would then run backwards, so no
    // exit is looked up.
    if (local->lastSession && !local->lastSession->empty() && now >= local->lastStarted) {
        const auto kind = ExitKind(local->lastStarted, now, local->pid);
        // The exit belongs to the earlier session, so it is added with that session's id, start
        // time, version and class before the lines below overwrite them.
        if (!kind.empty())
            Add(*local->lastSession, kind, local->lastStarted / 1000, local->lastVersion, local->lastClass);
    }
    current = platform::Guid::NewV4().ToString();
    local->lastSession = current;
    local->lastStarted = now;
    local->pid = setup.processId();
    local->lastVersion = setup.appVersion;
    local->lastClass = DeviceClass(setup.screen());
    // Cleared before the call below, or a second session in the same run would skip its "session"
    // event; that call also saves everything set above.
    noted.clear();
    Observe("session");
}

void PlayDiagnostics::Observe(std::string_view kind) {
    if (!local || !current || noted.contains(kind)) return;
    noted.emplace(kind);
    Add(*current, std::string(kind), setup.utcMilliseconds() / 1000, setup.appVersion, local->lastClass);
    Save();
    ScheduleUpload();
}

void PlayDiagnostics::Add(const std::string& session, const std::string& kind, std::int64_t unixTime,
                          const WireText& version, const WireText& device) {
    auto& pending = *local->pending;
    // Drops the oldest records to leave room for one: at 96 one goes, and a stored outbox of 100
    // loses 5, so 95 remain before the push.
    if (pending.size() >= MaximumPending)
        pending.erase(pending.begin(), pending.begin() + (pending.size() - MaximumPending + 1));
    pending.push_back(Record{
        .eventId = platform::Guid::NewV4().ToString(),
        .sessionId = session,
        .kind = kind,
        .version = version,
        .deviceClass = device,
        .sample = std::string("player"),
        .unixTime = unixTime,
    });
}

void PlayDiagnostics::Save() {
    if (!local) return;
    preferences.SetString(OutboxKey, ToJson(*local));
    preferences.Save();
}

void PlayDiagnostics::LogMessage(LogMessageType type) {
    if (type == LogMessageType::Exception) Observe("managed_error");
}

void PlayDiagnostics::SetConsent(bool value) {
    if (value == Enabled()) return;
    preferences.SetInt(ConsentKey, value ? 1 : 0);
    if (value) {
        StartSession();
    } else {
        CancelUpload();
        local.reset();
        current.reset();
        noted.clear();
        preferences.DeleteKey(OutboxKey);
    }
    preferences.Save();
}

void PlayDiagnostics::AccountChanged() {
    if (!Enabled() || !local) return;
    const auto id = CurrentAccountId();
    if (!local->owner || local->owner->empty() || local->owner == id) {
        local->owner = id;
        Save();
        ScheduleUpload();
        return;
    }
    CancelUpload();
    // Deleting the stored outbox first makes StartSession begin with an empty one, so no previous
    // exit is reported under the new account.
    preferences.DeleteKey(OutboxKey);
    StartSession();
}

void PlayDiagnostics::ScheduleUpload() {
    // Only an idle phase is scheduled, so further events neither push back a waiting upload nor
    // shorten a retry delay.
    if (paused || phase != Phase::Idle || !local || local->pending->empty() || !CurrentAccountId()) return;
    phase = Phase::Waiting;
    resumeAt = Now() + FirstUploadDelaySeconds;
    retrySeconds = FirstRetrySeconds;
}

void PlayDiagnostics::CancelUpload() {
    request.Stop();
    request = ApiCall();
    phase = Phase::Idle;
}

void PlayDiagnostics::Update() {
    if (phase == Phase::Waiting && Now() >= resumeAt) UploadStep();
}

void PlayDiagnostics::UploadStep() {
    const auto id = CurrentAccountId();
    if (!Enabled() || paused || !local || local->pending->empty() || !local->owner || local->owner->empty() ||
        id != local->owner || !api) {
        phase = Phase::Idle;
        return;
    }
    Batch batch{.events = std::vector<Record>()};
    std::vector<std::string> ids;
    const auto count = std::min(BatchSize, local->pending->size());
    for (std::size_t i = 0; i < count; ++i) {
        batch.events->push_back((*local->pending)[i]);
        ids.push_back((*local->pending)[i].eventId.value_or(""));
    }
    const auto owner = *local->owner;
    phase = Phase::Sending;
    // Token refresh allowed: an expired access token must not end a guest's only sign-in.
    request = api->Send<Reply>(
        "POST", "/me/diagnostics", ToJson(batch),
        [this, ids, owner](std::optional<Reply> reply, ApiErrorText) { Uploaded(reply, ids, owner); }, true,
        [this, owner] { return Enabled() && local && local->owner == owner; });
}

void PlayDiagnostics::Uploaded(const std::optional<Reply>& reply, const std::vector<std::string>& ids,
                               const std::string& owner) {
    // A phase other than sending means the upload was cancelled, and a reply that still arrives
    // must not touch the outbox.
    if (phase != Phase::Sending) return;
    if (!local || local->owner != owner) {
        phase = Phase::Idle;
        return;
    }
    if (reply && reply->accepted) {
        // Matched by event id, not by position, since events added while sending may have pushed
        // out records at the front.
        std::erase_if(*local->pending, [&](const Record& record) {
            return std::find(ids.begin(), ids.end(), record.eventId.value_or("")) != ids.end();
        });
        Save();
        retrySeconds = FirstRetrySeconds;
        // The next batch follows without a delay, so 96 records go out as 32, 32 and 32.
        UploadStep();
        return;
    }
    phase = Phase::Waiting;
    resumeAt = Now() + retrySeconds;
    // Waits grow as 10, 20, 40, 80 and 160 seconds, then stay at 300 because 320 is over the
    // limit.
    retrySeconds = std::min(2 * retrySeconds, LongestRetrySeconds);
}

void PlayDiagnostics::OnPause() {
    paused = true;
    CancelUpload();
}

void PlayDiagnostics::OnResume() {
    paused = false;
    if (api) ScheduleUpload();
}

void PlayDiagnostics::OnDestroy() {
    CancelUpload();
    if (api && accountChangedToken) api->AccountChanged.Unsubscribe(accountChangedToken);
    // A zero token keeps the destructor from unsubscribing a second time.
    accountChangedToken = 0;
}

}  // namespace velmo
