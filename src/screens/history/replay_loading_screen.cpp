// The "ReplayLoading" section: downloads a match's log page by page, verifies it on the device and
// opens the replay only when every check passed.
#include <stdexcept>

#include "common/errors.h"
#include "localisation/l.h"
#include "rules/invalid_move_exception.h"
#include "screens/history/history_screen.h"
#include "screens/history/meta_replay_frame.h"
#include "screens/history/replay_builder.h"
#include "screens/history/replay_download.h"
#include "screens/history/replay_screen.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/meta_get.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"

namespace velmo {

// Also the retry after a failure: each call begins a new page and a new routine, so a retry
// downloads from the first event again.
void ReplayScreen::OpenReplay(const std::string& matchId) {
    const SectionPage::Page page = sectionPage.BeginMeta(
        ScreenId::ReplayLoading, L::T("history.replay_title"), [this] { history->ShowHistory(); }, false);
    sectionPage.MetaText(L::T("history.replay_loading"), 92, false);
    sectionPage.MetaButton(
        L::T("history.back"), [this] { history->ShowHistory(); }, false);
    services.StartRoutine(LoadReplay(matchId, page));
}

// Without a client or a signed-in account the builder gets no account id, and without a client the
// key lookup answers none.
void ReplayScreen::BuildReplay(const std::optional<MatchReply>& final,
                               const std::vector<MetaReplayEvent>& events) {
    VelmoApiClient* client = services.Api().Get();
    std::optional<std::string> account;
    if (client && client->Account()) account = client->Account()->id;
    ReplayBuilder::Build(metaFrames, final, events, account, [client](const WireText& keyId) {
        return client ? client->FairnessKeyFor(keyId) : std::nullopt;
    });
}

// Both arguments are taken by value: the routine keeps them across its waits, when the caller's
// string may be gone.
platform::Routine ReplayScreen::LoadReplay(std::string matchId, SectionPage::Page page) {
    auto fail = [this, matchId](const UiText& text) {
        sectionPage.MetaClear();
        sectionPage.MetaFailure(text, [this, matchId] { OpenReplay(matchId); });
    };
    // Two flags, because keyDone stays false when there is no client or the call ends without its
    // callback; either way the routine stops before any page is fetched.
    bool keyed = false;
    bool keyDone = false;
    if (VelmoApiClient* client = services.Api().Get()) {
        auto call = client->EnsureFairnessKey([&keyed, &keyDone](bool ok, ApiErrorText) {
            keyed = ok;
            keyDone = true;
        });
        co_await AwaitCall(std::move(call));
    }
    // Asked again after every wait: once the page is gone the routine ends without drawing, so a
    // late answer can't overwrite another section.
    if (!page.Alive()) co_return;
    if (!keyDone || !keyed) {
        fail(L::T("history.key_failed"));
        co_return;
    }

    ReplayDownload download(matchId);
    while (download.State() == ReplayDownload::Step::NextPage) {
        // Fresh for each request: if the handler never runs, the page stays empty and Accept fails
        // the download instead of taking the previous page twice.
        std::optional<MetaReplayPage> loaded;
        UiText error;
        co_await sectionPage.MetaGet<MetaReplayPage>(
            download.Path(),
            [&loaded, &error](std::optional<MetaReplayPage> value, UiText failure) {
                loaded = std::move(value);
                error = std::move(failure);
            },
            false);
        if (!page.Alive()) co_return;
        if (download.Accept(loaded, error) != ReplayDownload::Step::NextPage) break;
        co_await platform::NextFrame{};  // one page a frame
        if (!page.Alive()) co_return;
    }
    if (download.State() == ReplayDownload::Step::Failed) {
        fail(download.Failure());
        co_return;
    }
    // An exception must not leave the routine; each handler shows the failure with its retry and
    // ends, so the board opens only after a build that returned normally.
    try {
        BuildReplay(download.Final(), download.Events());
    } catch (const InvalidOperationError&) {
        fail(L::T("history.integrity_failed"));
        co_return;
    } catch (const ArgumentError&) {
        fail(L::T("history.integrity_failed"));
        co_return;
    } catch (const InvalidMoveException&) {
        fail(L::T("history.integrity_failed"));
        co_return;
    } catch (const std::exception&) {
        // Not expected from the re-play; the screen must still not be left waiting.
        fail(L::T("history.integrity_failed"));
        co_return;
    }
    // A build that succeeds without frames is no failure: it gets its own text and a way back, but
    // no retry.
    if (metaFrames.empty()) {
        sectionPage.MetaClear();
        sectionPage.MetaText(L::T("history.cancelled"), 100, false);
        sectionPage.MetaButton(
            L::T("history.back"), [this] { history->ShowHistory(); }, false);
        co_return;
    }
    // Final() holds a value here, since Accept stores the snapshot before it can reach Complete.
    ShowReplayBoard(matchId, *download.Final());
}

}  // namespace velmo
