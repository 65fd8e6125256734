// The history section on the small section context against a backend route that serves scripted pages over
// loopback: the row of each status with its action, the block row only under a real account's GUID,
// the empty state's first-game button, one load per press of "history.more", the scroll position
// kept after a further page and reset after the first, and a failed further page with its retry.
#include "screens/history/history_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/section_context.h"
#include "services/wire_json.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/text_fit.h"
#include "support/interface_fonts.h"
#include "ui/localized_text_label.h"
#include "ui/text_action.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Ids of matches and opponents, canonical GUIDs unless the case says otherwise.
std::string MatchId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "5f1c0b8e-0000-4000-8000-%012d", n);
    return text;
}

Node* FindNamed(Node& root, const std::string& name) {
    if (root.Name() == name && root.ActiveInHierarchy()) return &root;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (Node* found = FindNamed(root.Child(i), name)) return found;
    return nullptr;
}

MetaHistoryEntry Entry(int n, std::string status, WireText opponent, bool won = false, WireText reason = {}) {
    MetaHistoryEntry entry;
    entry.id = MatchId(n);
    entry.status = std::move(status);
    entry.opponentId = std::move(opponent);
    entry.opponentName = "Player " + std::to_string(n);
    entry.won = won;
    entry.reason = std::move(reason);
    entry.createdAt = "2026-12-01T10:00:00Z";
    return entry;
}

class HistoryScreen : public ::testing::Test {
protected:
    ::velmo::HistoryScreen& History() { return *history; }
    void SetUp() override {
        // The pages by the cursor they follow ("" is the first); an unknown cursor is refused.
        server.Route("GET", "/api/v1/matches/history", [this](const backend::HttpCall& call) {
            auto who = server.Auth().Authenticate(call);
            if (!who.accountId) return who.failure;
            auto page = pages.find(call.Query("beforeId").value_or(""));
            if (page == pages.end()) return backend::HttpAnswer::Problem(400, "invalid_request");
            return backend::HttpAnswer::Json(200, ToJson(page->second));
        });
        server.Start();
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        // The app's own window size.
        context =
            std::make_unique<SectionContext>(R"({"apiBaseUrl":")" + server.Origin() + R"(/"})", 1280, 720);
        history = std::make_unique<::velmo::HistoryScreen>(context->Context());
        Frame();
        Frame();
    }
    void TearDown() override {
        history.reset();
        context.reset();
        server.Stop();
    }
    void Frame() { context->Frame(); }

    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        return StepUntil(done, realSeconds, [this] {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        });
    }
    std::size_t Loads() { return server.CountRequests("GET", "/api/v1/matches/history"); }
    // The query of every history request so far.
    std::vector<std::string> Queries() {
        std::vector<std::string> queries;
        for (const auto& request : server.Requests())
            if (request.path == "/api/v1/matches/history")
                queries.push_back(request.target.substr(request.path.size()));
        return queries;
    }
    // Opens the section and waits until `shown` holds.
    void Open(const std::function<bool()>& shown) {
        History().ShowHistory();
        ASSERT_TRUE(RunUntil(shown));
        // The screen takes input once it has faded in.
        for (int i = 0; i < 30; ++i) Frame();
    }
    Node* Named(const std::string& name) { return FindNamed(context->canvas.Root(), name); }
    // The control in (or on) the node of that name.
    UiControl* Control(const std::string& name) {
        Node* node = Named(name);
        std::vector<UiControl*> controls;
        if (node) node->GetComponentsInChildren(controls);
        return controls.empty() ? nullptr : controls.front();
    }
    std::string ActionOf(const std::string& id) {
        Node* row = Named("Match " + id);
        Node* action = row ? FindNamed(*row, "Replay") : nullptr;
        auto* text = action ? action->GetComponent<TextAction>() : nullptr;
        return text && text->Label() ? text->Label()->Text() : "";
    }
    // The section context again at another window size, with a history screen of its own.
    void Rebuild(int width, int height) {
        history.reset();
        context.reset();
        context = std::make_unique<SectionContext>(R"({"apiBaseUrl":")" + server.Origin() + R"(/"})", width,
                                                   height);
        history = std::make_unique<::velmo::HistoryScreen>(context->Context());
        Frame();
        Frame();
    }
    MetaHistoryPage Page(std::vector<MetaHistoryEntry> entries, WireText next) {
        MetaHistoryPage page;
        page.matches = std::move(entries);
        page.nextBeforeId = std::move(next);
        return page;
    }

    backend::TestBackend server;
    std::map<std::string, MetaHistoryPage> pages;
    std::unique_ptr<SectionContext> context;
    std::unique_ptr<::velmo::HistoryScreen> history;
};

TEST_F(HistoryScreen, EachStatusHasItsActionAndOnlyARealOpponentGetsABlockRow) {
    struct Case {
        MetaHistoryEntry entry;
        const char* action;
        bool blockRow;
    };
    const Case cases[] = {
        {Entry(1, "finished", "{0F8FAD5B-D9CB-469F-A165-70867728950E}", true, "mars"), "history.replay",
         true},
        {Entry(2, "paused_by_incident", "7c9e6679742540de944be07fc1f90ae7"), "common.continue", true},
        {Entry(3, "active", "00000000-0000-0000-0000-000000000000"), "common.continue", false},
        {Entry(4, "void", "house-bot"), "history.replay", false},
        {Entry(5, "cancelled_before_start", std::nullopt), "history.replay", false},
        {Entry(6, "finished", "(6ba7b810-9dad-11d1-80b4-00c04fd430c8)"), "history.replay", true},
    };
    std::vector<MetaHistoryEntry> entries;
    for (const Case& c : cases) entries.push_back(c.entry);
    entries[0].opponentAppearance = MetaAppearance{std::string("avatar-orbit")};
    // A cursor that is no match id never reaches a query: the list ends there.
    pages[""] = Page(entries, std::string("../me?x=1"));
    Open([&] { return History().metaHistory.size() == 6u; });
    ASSERT_EQ(History().metaHistory.size(), 6u);
    for (const Case& c : cases) {
        const std::string id = *c.entry.id;
        ASSERT_NE(Named("Match " + id), nullptr) << id;
        EXPECT_EQ(ActionOf(id), L::T(c.action).Resolve()) << *c.entry.status;
        EXPECT_EQ(Named("Block history opponent " + id) != nullptr, c.blockRow) << *c.entry.opponentId;
    }
    // The avatar box sits 14 in and 17 down in a row of at least 110.
    Node* row = Named("Match " + MatchId(1));
    Node* avatar = FindNamed(*row, "Opponent avatar");
    ASSERT_NE(avatar, nullptr);
    context->canvas.ForceLayout();
    const auto rowRect = row->ScreenRect();
    const auto avatarRect = avatar->ScreenRect();
    const float scale = context->canvas.ScaleFactor();
    EXPECT_NEAR((avatarRect.X - rowRect.X) / scale, 14, 0.01);
    EXPECT_NEAR((rowRect.YMax() - avatarRect.YMax()) / scale, 17, 0.01);
    EXPECT_NEAR(avatarRect.Width / scale, 38, 0.01);
    EXPECT_GE(rowRect.Height / scale, 110 - 0.01);
    // No usable further page: no more button; no first-game button.
    EXPECT_EQ(Named("history.more"), nullptr);
    EXPECT_EQ(Named("section.history.first_game"), nullptr);

    // Continue resumes a match that is still open on the board: the page asks for that match.
    auto* resume = Named("Match " + MatchId(2));
    ASSERT_NE(resume, nullptr);
    FindNamed(*resume, "Replay")->GetComponent<UiControl>()->Activate();
    EXPECT_EQ(context->nav.LastOpened(), "OpenOnlineMatch " + MatchId(2));
}

TEST_F(HistoryScreen, AnEmptyHistoryOffersTheFirstRankedGame) {
    pages[""] = Page({}, std::string(""));
    Open([&] { return Named("section.history.first_game") != nullptr; });
    EXPECT_TRUE(History().metaHistory.empty());
    ASSERT_NE(Named("Meta text"), nullptr);
    EXPECT_EQ(Named("history.more"), nullptr);  // an empty cursor ends the paging
    Node* holder = Named("section.history.first_game");
    ASSERT_NE(holder, nullptr);
    UiControl* first = Control("section.history.first_game");
    ASSERT_NE(first, nullptr);
    // The button starts ranked play as the home screen does (where a guest is asked to sign in
    // with e-mail first): the page asks the navigator for it, nothing else.
    first->Activate();
    EXPECT_EQ(context->nav.Opened, std::vector<std::string>{"StartRanked"});
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::History);
}

TEST_F(HistoryScreen, MoreLoadsOncePerPressKeepsTheScrollAndAFailedPageIsRetriedWithItsCursor) {
    std::vector<MetaHistoryEntry> first, second;
    for (int n = 1; n <= 12; ++n) first.push_back(Entry(n, "finished", std::nullopt));
    // The second page repeats one entry of the first: it is listed once.
    second.push_back(Entry(12, "finished", std::nullopt));
    for (int n = 13; n <= 16; ++n) second.push_back(Entry(n, "finished", std::nullopt));
    pages[""] = Page(first, MatchId(12));
    pages[MatchId(12)] = Page(second, std::nullopt);
    Open([&] { return History().metaHistory.size() == 12u; });
    ASSERT_EQ(History().metaHistory.size(), 12u);
    platform::ui2d::ScrollView* scroll = context->section->MetaScroll();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->Position(), 0);
    context->canvas.ForceLayout();
    ASSERT_GT(scroll->MaxPosition(), 600);
    scroll->SetPosition(600);

    // The first press of "more" fails: the list stays, with the error and a retry below it.
    server.Script("GET", "/api/v1/matches/history", {.status = 503, .problemCode = "unavailable"});
    UiControl* more = Control("history.more");
    ASSERT_NE(more, nullptr);
    more->Activate();
    more->Activate();  // a second press before the answer starts nothing
    EXPECT_FALSE(more->Interactable());
    ASSERT_TRUE(RunUntil([&] { return Named("common.retry") != nullptr; }));
    EXPECT_EQ(Loads(), 2u);
    EXPECT_EQ(History().metaHistory.size(), 12u);
    EXPECT_EQ(History().metaHistoryCursor, MatchId(12));
    ASSERT_NE(Named("Match " + MatchId(12)), nullptr);

    // The retry asks for the same page; it arrives once and the list stays where it was read.
    scroll->SetPosition(600);
    Control("common.retry")->Activate();
    ASSERT_TRUE(RunUntil([&] { return History().metaHistory.size() == 16u; }));
    for (int i = 0; i < 5; ++i) Frame();
    const std::string further = "?beforeId=" + MatchId(12);
    EXPECT_EQ(Queries(), (std::vector<std::string>{"", further, further}));
    EXPECT_NEAR(scroll->Position(), 600, 0.01);
    EXPECT_EQ(Named("history.more"), nullptr);
    EXPECT_EQ(Named("common.retry"), nullptr);

    // Opening the section again starts from the first page, at the top.
    Open([&] { return History().metaHistory.size() == 12u && Named("history.more"); });
    ASSERT_NE(context->section->MetaScroll(), nullptr);
    EXPECT_EQ(context->section->MetaScroll()->Position(), 0);
}

// In a tall window the result line wraps into more lines than the row was drawn for: they stay under
// the avatar and above the row's divider, the row growing to hold them, and the name stays beside the
// avatar, in both languages.
TEST_F(HistoryScreen, AWrappedResultLineKeepsClearOfTheAvatarAndTheDivider) {
    MetaHistoryEntry lost = Entry(1, "finished", MatchId(9), false, std::string("timeout"));
    lost.ranked = true;
    lost.finishedAt = "2026-12-28T21:07:00Z";
    pages[""] = Page({lost}, std::string(""));
    for (const auto language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Russian");
        GameLocale::SetLanguage(language);
        Rebuild(960, 1080);
        Open([&] { return History().metaHistory.size() == 1u; });
        context->canvas.ForceLayout();
        Node* row = Named("Match " + MatchId(1));
        ASSERT_NE(row, nullptr);
        Node* avatar = FindNamed(*row, "Opponent avatar");
        auto* line = FirstComponentUnder<LocalizedTextLabel>(FindNamed(*row, "Result"));
        ASSERT_TRUE(avatar && line);
        ASSERT_GE(line->Layout().Lines.size(), 3u) << "the tall window wraps the line: " << line->Text();
        const auto ink = text_fit::InkRect(*line);
        const auto rowRect = row->ScreenRect();
        const float ppu = std::abs(line->GetNode().PixelsPerUnit());
        EXPECT_FALSE(text_fit::Overlap(ink, avatar->ScreenRect()))
            << text_fit::Describe(ink) << " over the avatar at " << text_fit::Describe(avatar->ScreenRect());
        EXPECT_GE(ink.YMin(), rowRect.YMin() + 2 * ppu)
            << text_fit::Describe(ink) << " in " << text_fit::Describe(rowRect);
        EXPECT_LE(ink.YMax(), rowRect.YMax());
        EXPECT_EQ(text_fit::Overflows(*row), std::vector<std::string>{});
        // The opponent's name stays level with the avatar in the taller row.
        auto* name = FirstComponentUnder<LocalizedTextLabel>(FindNamed(*row, "Opponent"));
        ASSERT_NE(name, nullptr);
        const auto nameInk = text_fit::InkRect(*name);
        const auto avatarRect = avatar->ScreenRect();
        EXPECT_TRUE(nameInk.YMin() >= avatarRect.YMin() && nameInk.YMax() <= avatarRect.YMax())
            << text_fit::Describe(nameInk) << " beside the avatar at " << text_fit::Describe(avatarRect);
    }
    GameLocale::SetLanguage(UiLanguage::English);
}

}  // namespace
}  // namespace velmo::testing
