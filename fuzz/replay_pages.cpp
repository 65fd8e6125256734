// A match's replay as the backend pages it: each page read as the replay screen reads it, checked
// page by page by ReplayDownload, the whole log built into frames by ReplayBuilder and stepped
// through by ReplayCursor (play, ticks, seeks). A bad page fails the download, a bad log raises in
// the builder; nothing else may go wrong, and the cursor stays on a frame.
//
// The input is the signing key's PEM text and up to four page bodies, separated by zero bytes; the
// match asked for is the one the first page names (a fixed id when it names none).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "fuzz_check.h"
#include "screens/history/replay_builder.h"
#include "screens/history/replay_cursor.h"
#include "screens/history/replay_download.h"
#include "shell/meta_get.h"

using namespace velmo;

namespace {

constexpr const char* SomeMatch = "5f1c0b8e-0000-4000-8000-000000000001";
constexpr const char* Viewer = "5f1c0b8e-0000-4000-8000-0000000000a1";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    auto next = [&rest] {
        const auto zero = rest.find('\0');
        const std::string piece(rest.substr(0, zero));
        rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
        return piece;
    };
    const std::string key = next();
    std::vector<std::string> bodies;
    while (!rest.empty() && bodies.size() < 4) bodies.push_back(next());
    if (bodies.empty()) return 0;
    std::string matchId = SomeMatch;
    if (auto first = SectionPage::ReadMetaReply<MetaReplayPage>(bodies.front(), false).first;
        first && first->snapshot && first->snapshot->id)
        matchId = *first->snapshot->id;

    ReplayDownload download(matchId);
    for (const std::string& body : bodies) {
        if (download.State() != ReplayDownload::Step::NextPage) break;
        const std::int64_t before = download.Cursor();
        auto [value, failure] = SectionPage::ReadMetaReply<MetaReplayPage>(body, false);
        download.Accept(value, failure);
        FUZZ_CHECK(download.Cursor() >= before);
        FUZZ_CHECK(download.Events().size() <= ReplayDownload::MaxEvents + 10000);
        if (download.State() == ReplayDownload::Step::Failed) FUZZ_CHECK(download.Failure().IsKeyed());
    }
    if (download.State() != ReplayDownload::Step::Complete) return 0;
    FUZZ_CHECK(download.Final().has_value());

    ReplayBuilder::Frames frames;
    const auto keyFor = [&key](const WireText& id) -> std::optional<std::string> {
        if (!id || key.empty()) return std::nullopt;
        return key;
    };
    try {
        ReplayBuilder::Build(frames, download.Final(), download.Events(), std::string(Viewer), keyFor);
    } catch (const std::exception&) {
        return 0;  // a log that does not replay is refused as a whole
    }

    ReplayCursor cursor;
    cursor.Reset(frames, "fuzz");
    FUZZ_CHECK(cursor.FrameCount() == static_cast<int>(frames.size()));
    double now = 0;
    (void)cursor.Toggle(now);
    for (int tick = 0; tick < 64 && cursor.Playing(); ++tick) {
        now += 0.5;
        (void)cursor.Tick(now, tick % 3 == 0);
    }
    (void)cursor.SeekTurn(-1);
    (void)cursor.SeekTurn(+1);
    (void)cursor.SeekTimeline(cursor.TimelineMaximum() / 2);
    (void)cursor.Show(cursor.FrameCount() - 1, true);
    (void)cursor.Show(-5, false);
    if (cursor.FrameCount() > 0) FUZZ_CHECK(cursor.Index() >= 0 && cursor.Index() < cursor.FrameCount());
    (void)cursor.Counter().Resolve();
    (void)cursor.Caption().Resolve();
    (void)cursor.PlayLabel().Resolve();
    return 0;
}
