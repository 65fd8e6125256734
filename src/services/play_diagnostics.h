#pragma once
// PlayDiagnostics: coarse play events (a session started, how the previous run ended, a logged
// exception, first uses of a few screens and flows) kept in an outbox in the stored preferences
// ("diagnostics-outbox-v1", at most 96 events) and uploaded in batches of 32 to "/me/diagnostics".
// Only with the player's consent ("diagnostics-enabled" = 1); withdrawing it deletes everything at
// once. An event records its kind, never message texts, stack traces or game content. Events belong
// to the account that was signed in when they were recorded (or to the next one to sign in); an
// outbox of another account is dropped.
//
// One component of the app object. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.h"
#include "platform/core/component.h"
#include "services/api_call.h"
#include "services/wire_fields.h"

namespace velmo {

class IPreferenceStore;
class VelmoApiClient;

// What the platform log reports; only exceptions count.
enum class LogMessageType { Log, Warning, Error, Assert, Exception };

struct ScreenMetrics {
    int widthPixels = 0;
    int heightPixels = 0;
    double dpi = 0;  // 0 = unknown
};

struct PlayDiagnosticsSetup {
    std::string appVersion{};
    // The screen now; unknown by default.
    std::function<ScreenMetrics()> screen{};
    // UTC milliseconds since 1970; the system clock by default.
    std::function<std::int64_t()> utcMilliseconds{};
    // This process's id; the operating system's by default.
    std::function<std::int32_t()> processId{};
    // The previous-exit bridge; PreviousExit::Reason by default.
    std::function<std::optional<std::string>(std::int64_t start, std::int64_t end, std::int32_t pid)>
        previousExit{};
};

class PlayDiagnostics final : public platform::Component {
public:
    static constexpr const char* ConsentKey = "diagnostics-enabled";
    static constexpr const char* OutboxKey = "diagnostics-outbox-v1";
    static constexpr std::size_t MaximumPending = 96;
    static constexpr std::size_t BatchSize = 32;
    static constexpr double FirstUploadDelaySeconds = 2;
    static constexpr double FirstRetrySeconds = 10;
    static constexpr double LongestRetrySeconds = 300;

    struct Record {
        WireText eventId{};
        WireText sessionId{};
        WireText kind{};
        WireText version{};
        WireText deviceClass{};
        WireText sample{};
        std::int64_t unixTime = 0;
        VELMO_WIRE_FIELDS(eventId, sessionId, kind, version, deviceClass, sample, unixTime)
    };
    struct Store {
        WireText owner{};
        WireText lastSession{};
        WireText lastVersion{};
        WireText lastClass{};
        std::int64_t lastStarted = 0;
        std::int32_t pid = 0;
        std::optional<std::vector<Record>> pending{};
        VELMO_WIRE_FIELDS(owner, lastSession, lastVersion, lastClass, lastStarted, pid, pending)
    };
    struct Batch {
        std::optional<std::vector<Record>> events{};
        VELMO_WIRE_FIELDS(events)
    };
    struct Reply {
        bool accepted = false;
        VELMO_WIRE_FIELDS(accepted)
    };

    PlayDiagnostics(IPreferenceStore& preferences, PlayDiagnosticsSetup setup);
    ~PlayDiagnostics() override;

    // Subscribes to the client's account changes and, with consent, starts a diagnostics session.
    void Initialize(VelmoApiClient* client);
    bool Enabled() const;
    // The settings switch.
    void SetConsent(bool value);
    // Records one event of `kind`, at most once per diagnostics session.
    void Observe(std::string_view kind);
    // Every log message of the main thread; the first exception records "managed_error".
    void LogMessage(LogMessageType type);

    // The outbox in memory; none while consent is off.
    const std::optional<Store>& Outbox() const { return local; }
    bool IsUploading() const { return phase != Phase::Idle; }
    // Whether a batch is on its way to the backend right now.
    bool IsSendingBatch() const { return phase == Phase::Sending; }

    // "other" for an unknown dpi, "tablet" when the shorter side is at least 600 dp, else "phone".
    static std::string DeviceClass(const ScreenMetrics& screen);
    static bool Automated() { return false; }

    void Update() override;
    void OnPause() override;
    void OnResume() override;
    void OnDestroy() override;

private:
    enum class Phase { Idle, Waiting, Sending };

    void StartSession();
    void Add(const std::string& session, const std::string& kind, std::int64_t unixTime,
             const WireText& version, const WireText& device);
    void Save();
    void ScheduleUpload();
    void CancelUpload();
    void UploadStep();
    void Uploaded(const std::optional<Reply>& reply, const std::vector<std::string>& ids,
                  const std::string& owner);
    void AccountChanged();
    std::optional<std::string> CurrentAccountId() const;
    std::string ExitKind(std::int64_t start, std::int64_t end, std::int32_t pid) const;
    double Now() const;

    IPreferenceStore& preferences;
    PlayDiagnosticsSetup setup;
    VelmoApiClient* api = nullptr;
    std::optional<Store> local;
    std::optional<std::string> current;
    std::set<std::string, std::less<>> noted;
    bool paused = false;

    Phase phase = Phase::Idle;
    double resumeAt = 0;
    double retrySeconds = FirstRetrySeconds;
    ApiCall request;
    SubscriptionId accountChangedToken = 0;
};

}  // namespace velmo
