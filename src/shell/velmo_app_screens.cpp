// Screen navigation and the section frame: NewScreen, the section screens' frame, loads and rows, and
// the return and reload tables.
#include <algorithm>

#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/section_flow.h"
#include "shell/section_shell.h"
#include "shell/velmo_app.h"
#include "sound/velmo_audio.h"
#include "ui/demand_rendering.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/safe_area.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/theme_catalog.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

Node& StretchedRect(const std::string& name, Node& parent) {
    Node& node = UiElements::Rect(name, parent);
    UiElements::Stretch(node);
    return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// NewScreen

void VelmoApp::NewScreen(ScreenId id) {
    // The name is copied into a string because it is used twice below: with a suffix for the outer
    // rect, and alone for the inner one.
    const std::string name(ScreenName(id));
    // 1. Diagnostics of the player's first steps.
    if (diagnostics) {
        if (id == ScreenId::Collection) diagnostics->Observe("appearance");
        // A game opened inside a lesson does not count as the first action. Training() is asked
        // only once TrainingIsActive() is true, so the order of the two tests matters.
        if (id == ScreenId::Game && !(match->TrainingIsActive() && match->Training()->IsLesson()))
            diagnostics->Observe("first_action");
    }
    // 2. Whatever the old screen was about to do stops.
    RequestFullRate(0.35f);
    // The match is used without a test, here and further down, so it must exist before the first
    // screen is opened. Diagnostics, sound, board and canvas may each be absent.
    match->CancelTurnFinisher();
    match->DropWinSound();
    // This only begins the fade of a jingle that is playing, so its last moments run on into the
    // new screen.
    if (audioFeedback) audioFeedback->StopResult();
    // 3. The board lets go of gestures, previews and presentations.
    if (Board) {
        Board->CancelPointerGesture();
        Board->SetRoutePreview(nullptr);
        Board->CancelPresentation(true);
    }
    // 4. The panel and the focus.
    Panel().CloseDialog();
    if (platform.Canvas) platform.Canvas->SetSelected(nullptr);
    // 5. The old screen fades out; the HUD goes.
    if (auto* old = currentScreenRoot.Get()) old->Retire();
    // The handle is emptied at once, so that it no longer names the retired screen if the method
    // returns early below.
    currentScreenRoot = {};
    match->ReleaseHud();
    // 6. The theme of the screen, the previewed skin first.
    const BoardSkin themeSkin = looks->ThemeSkin();
    if (ui) ui->SetTheme(ThemeCatalog::Get(themeSkin));
    // Up to this point CurrentScreen still names the old screen. It changes before the sleep
    // policy is refreshed, because that step goes by the new screen.
    CurrentScreen = id;
    UiTheme::Set(themeSkin);
    // 7. Sleep follows the screen.
    RefreshSleepPolicy(false);
    // 8. The new screen: an outer rect with its screen root and the inner safe-area rect.
    Node* root = canvasRoot.Get();
    // Without a canvas root the app has still moved to the new screen, but nothing is built.
    // currentScreenRoot stays empty, and BeginMeta takes that as the sign to build no frame.
    if (!root) return;
    Node& outer = StretchedRect(name + " screen", *root);
    UiScreenRoot& screen = outer.AddComponent<UiScreenRoot>();
    currentScreenRoot = platform::ui2d::Handle<UiScreenRoot>(&screen);
    // The two layers have different users: the section shell and the board overlay attach to the
    // outer rect, while screenRoot hands the inner one, kept within the safe area, to code that
    // fills the screen.
    Node& inner = StretchedRect(name, outer);
    if (platform.Device) inner.AddComponent<SafeArea>(*platform.Device).Refresh();
    screenRoot = Rect(&inner);
    // The new screen has just been added, so the safe root is moved to the end of its siblings
    // again to stay after it.
    if (Node* safe = safeRoot.Get()) safe->SetAsLastSibling();
    screen.Enter();
    // 9. Board screens carry the board's overlay.
    if ((id == ScreenId::Game || id == ScreenId::Replay) && Board) Board->AttachOverlay(outer, false);
}

// ---------------------------------------------------------------------------------------------------
// Section frame

int VelmoApp::BeginMeta(ScreenId id, const UiText& title, Callback back, bool tabs) {
    // NewScreen has to run first, because it replaces screenRoot, which is recorded below as the
    // root of this section.
    NewScreen(id);
    if (Board) Board->SetGameView(false, false, 72, 32);
    metaRoot = screenRoot;
    // Each opening takes a new number, and a load keeps the number it started with. If a section
    // opens as 7 and is reloaded as 8, an answer meant for 7 fails MetaAlive, although the screen
    // id is the same.
    ++metaGeneration;
    // A section always has a way back: without an action from the caller it leads to Home.
    metaBack = back ? std::move(back) : Callback([this] { Nav().ShowHomeScreen(); });
    metaNavigationScreen = id;
    // The two season screens show the tab bar whatever the caller passes.
    const bool showTabs = tabs || id == ScreenId::SeasonAwards || id == ScreenId::SeasonResults;
    // The tab bar marks its tab by the screen's name; the results belong to the awards' tab.
    const std::string active(ScreenName(id == ScreenId::SeasonResults ? ScreenId::SeasonAwards : id));
    Node* outer = currentScreenRoot ? &currentScreenRoot->Rect() : nullptr;
    // The back action and the screen id are already stored, so TryMetaBack works even when no
    // frame could be built.
    if (!outer) return metaGeneration;
    SectionShell& shell = SectionShell::Create(
        *outer, title, active,
        [this] {
            // The back action the frame holds when the button is pressed.
            if (Callback action = metaBack) action();
        },
        [this](const std::string& key) { NavigateProfileSection(key); }, showTabs, platform.Device);
    sectionShell = platform::ui2d::Handle<SectionShell>(&shell);
    // Without a tab bar the heading gets an accent disc. It is 9 units wide and centred 18 units
    // left of the heading's left edge, so it covers -22.5 to -13.5, halfway up the heading.
    if (!showTabs)
        if (auto* heading = shell.Heading()) {
            Disc& disc = UiElements::Shape<Disc>(heading->GetNode(), "Section disc", UiRole::Accent);
            Node& d = disc.GetNode();
            d.SetAnchors({0, 0.5f}, {0, 0.5f});
            d.SetPivot({0.5f, 0.5f});
            d.SetSizeDelta({9, 9});
            d.SetAnchoredPosition({-18, 0});
        }
    // MakeSectionScroll returns the content node and hands the scroll view back through this
    // pointer.
    platform::ui2d::ScrollView* scroll = nullptr;
    Node& content = MakeSectionScroll(*shell.Content(), "Meta", scroll);
    metaContent = Rect(&content);
    metaScroll = platform::ui2d::Handle<platform::ui2d::ScrollView>(scroll);
    metaFlow = platform::ui2d::Handle<SectionFlow>(&content.AddComponent<SectionFlow>());
    // metaY is the height used by the rows so far. It starts at zero with the new, empty content,
    // and MetaRow moves it on.
    metaY = 0;
    return metaGeneration;
}

int VelmoApp::BeginLearningScreen(ScreenId id, const UiText& title, Callback back) {
    return BeginMeta(id, title, back ? std::move(back) : Callback([this] { Nav().ShowHomeScreen(); }), false);
}

bool VelmoApp::MetaAlive(int generation) const {
    // The generation rejects answers for an earlier section. The root comparison is needed as
    // well, because a screen opened by NewScreen alone replaces screenRoot without changing the
    // generation. The last two tests reject a root that is hidden or waiting to be destroyed.
    const Node* root = metaRoot.Get();
    return generation == metaGeneration && root && root == screenRoot.Get() && root->ActiveInHierarchy() &&
           !root->IsDestroyPending();
}

platform::Routine VelmoApp::MetaSession(int generation, std::function<void(bool)> done) {
    // These live in the coroutine's frame, which lasts across the co_await, so the callback can
    // write to them by reference. If the wait ends without the callback having run, finished is
    // still false and the session counts as failed.
    bool finished = false, ok = false;
    UiText error;
    if (VelmoApiClient* client = api.Get()) {
        auto call = client->EnsureGuest([&finished, &ok, &error](bool success, ApiErrorText failure) {
            finished = true;
            ok = success;
            error = std::move(failure);
        });
        co_await AwaitCall(std::move(call));
    } else {
        // Having no client is handled as a finished call that failed, so it goes through the same
        // failure rows below.
        finished = true;
        error = L::T("api.offline");
    }
    // If the player left the section during the wait, the routine ends without calling done at
    // all. Code in done can therefore rely on the section still being shown.
    if (!MetaAlive(generation)) co_return;
    if (!finished || !ok) {
        // The loading text goes first, so that the failure rows start at the top.
        MetaClear();
        MetaText(error ? error : L::T("section.load_failed"), 94, false);
        MetaButton(
            L::T("common.retry"), [this] { ReloadMeta(); }, false);
        // In the account settings the language and the other settings stay within reach when no
        // session can be had.
        if (CurrentScreen == ScreenId::AccountSettings) {
            MetaButton(
                L::T("common.language"), [this] { Nav().ShowLanguageSettings(); }, false);
            MetaButton(
                L::T("common.settings"), [this] { Nav().ShowSettings(); }, false);
        }
        if (done) done(false);
        co_return;
    }
    // On success the rows are left as they are, so clearing a loading text is up to done.
    if (done) done(true);
}

// ---------------------------------------------------------------------------------------------------
// Rows

Node& VelmoApp::MetaRow(const std::string& name, float height) {
    // The content is used without a test: rows may be added only while a section frame exists.
    // After a wait, check MetaAlive first.
    Node& content = *metaContent.Get();
    Node& row = UiElements::Rect(name, content);
    // Rows hang from the top edge and span the full width, with y running downwards as a negative
    // offset. After a first row of height 64 the next one sits at -(64 + Gap).
    row.SetAnchors({0, 1}, {1, 1});
    row.SetPivot({0.5f, 1});
    row.SetSizeDelta({0, height});
    row.SetAnchoredPosition({0, -metaY});
    metaY += height + SectionFlow::Gap;
    // The content grows with each row, which gives the scroll view its range. The height includes
    // the gap after the last row.
    content.SetSizeDelta({content.SizeDelta().x, metaY});
    // The row must be known to the flow before MetaText asks for its label to be measured.
    if (auto* flow = metaFlow.Get()) flow->Add(row, height);
    return row;
}

// The height is the row's starting height. The text wraps, so the label is also given to the flow,
// which measures it.
LocalizedTextLabel& VelmoApp::MetaText(const UiText& text, float height, bool heading) {
    Node& row = MetaRow("Meta text", height);
    auto& label =
        UiElements::Label(row, "Text", text, heading ? 18 : 16, heading ? UiRole::Ink : UiRole::Muted,
                          heading ? 600 : 400, heading, true);
    // Names and server messages can pass through here, so markup characters in them are shown as
    // typed.
    label.SetRichText(false);
    label.SetWrap(true);
    label.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
    UiElements::Stretch(label.GetNode());
    if (auto* flow = metaFlow.Get()) flow->Measure(row, label, 8);
    return label;
}

// For text that is already final, such as a name, and has no localisation key.
LocalizedTextLabel& VelmoApp::MetaText(const std::string& text, float height, bool heading) {
    return MetaText(L::Raw(text), height, heading);
}

// The row is named after the title's key and not its translated text, so node names are the same
// in every language. Titles without a key share one name.
UiControl& VelmoApp::MetaButton(const UiText& title, Callback action, bool primary) {
    const std::string name = title.IsKeyed() ? std::string(title.Key()) : std::string("Meta action");
    Node& row = MetaRow(name, Panel().GamePanelTarget());
    if (primary) {
        Node& holder = UiElements::Rect("Primary action", row);
        // The primary button keeps to the left edge at a fixed width of 300 and takes the row's
        // full height, so it does not widen with the section.
        holder.SetAnchors({0, 0}, {0, 1});
        holder.SetPivot({0, 0.5f});
        holder.SetSizeDelta({300, 0});
        holder.SetAnchoredPosition({0, 0});
        return SectionAction(title, holder, std::move(action), true, UiRole::Accent);
    }
    ListRow& list = ListRow::Create(row, title, std::move(action));
    // The control takes the row's name too, so it can be found by the title's key.
    list.GetNode().SetName(name);
    UiElements::Stretch(list.GetNode());
    if (auto* label = list.Label()) label->SetFontSize(18);
    return list;
}

// Two actions side by side on one row. Only the first can be primary, and only its control is
// returned.
UiControl& VelmoApp::MetaActions(const UiText& first, Callback firstAction, const UiText& second,
                                 Callback secondAction, bool primary) {
    Node& row = MetaRow("Related actions", Panel().GamePanelTarget());
    Node& left = UiElements::Rect("First action", row);
    // Each half gives up 12 units at the middle, which leaves a gutter of 24. In a row 400 wide
    // the first action covers 0 to 188 and the second 212 to 400.
    left.SetAnchors({0, 0}, {0.5f, 1});
    left.SetOffsetMin({0, 0});
    left.SetOffsetMax({-12, 0});
    Node& right = UiElements::Rect("Second action", row);
    right.SetAnchors({0.5f, 0}, {1, 1});
    right.SetOffsetMin({12, 0});
    right.SetOffsetMax({0, 0});
    UiControl& result = SectionAction(first, left, std::move(firstAction), primary, UiRole::Accent);
    SectionAction(second, right, std::move(secondAction), false, UiRole::Accent);
    return result;
}

// Adds the error and a retry button below the rows already there. Nothing is cleared, so a caller
// that wants to replace its loading text calls MetaClear first. An empty error becomes the general
// loading message.
void VelmoApp::MetaFailure(const UiText& error, Callback retry) {
    auto& label = MetaText(error ? error : L::T("section.load_failed"), 64, false);
    // MetaText gives plain text the muted role; Ink sets the message apart from it.
    UiElements::TextTint(label, UiRole::Ink, 1);
    MetaButton(L::T("common.retry"), std::move(retry), false);
}

// Looks like a failure message but offers no retry.
void VelmoApp::MetaNotice(const UiText& message) {
    auto& label = MetaText(message, 64, false);
    UiElements::TextTint(label, UiRole::Ink, 1);
}

void VelmoApp::MetaDivider(Node& row) {
    Hairline& line = UiElements::Shape<Hairline>(row, "Divider", UiRole::Ink);
    // The line is a child of the row, one unit high along its bottom edge, so it follows the row
    // when the row moves.
    line.BindOver(UiRole::Ink, 0.13f);
    Node& node = line.GetNode();
    node.SetAnchors({0, 0}, {1, 0});
    node.SetPivot({0.5f, 0});
    node.SetSizeDelta({0, 1});
    node.SetAnchoredPosition({0, 0});
}

// Empties the section but keeps its frame, back action and generation, so a load that is under way
// stays valid and can fill it again.
void VelmoApp::MetaClear() {
    if (Node* content = metaContent.Get()) {
        // Counting down keeps the remaining indices right even if a child leaves the list as it is
        // destroyed.
        for (int i = content->ChildCount() - 1; i >= 0; --i) {
            Node& child = content->Child(i);
            // Destruction can be pending for a while, so the row is hidden first and is not seen
            // together with its replacement.
            child.SetActive(false);
            child.Destroy();
        }
        content->SetSizeDelta({content->SizeDelta().x, 0});
    }
    // The flow and metaY have to be reset together with the rows, or the next row would be placed
    // below the space of the removed ones.
    if (auto* flow = metaFlow.Get()) flow->Clear();
    metaY = 0;
}

LocalizedTextLabel& VelmoApp::SectionLabel(const UiText& text, Node& rect, float size, UiRole role,
                                           bool heading, int alignment) {
    auto& label = UiElements::Label(rect, rect.Name(), text, size, role, heading ? 600 : 400, heading, true);
    UiElements::Stretch(label.GetNode());
    // The alignment number is split into its horizontal and vertical parts by UiFactory.
    const auto [h, v] = UiFactory::Alignment(alignment);
    label.SetAlignment(h, v);
    label.SetWrap(true);
    label.SetRichText(false);
    return label;
}

// Fills the given rect with a button, a capsule when primary and a text action otherwise. The role
// has an effect only on the text action.
UiControl& VelmoApp::SectionAction(const UiText& title, Node& rect, Callback action, bool primary,
                                   UiRole role) {
    // The wrapper lets a button be made without an action: pressing it then does nothing.
    auto pressed = [action] {
        if (action) action();
    };
    UiControl* control = nullptr;
    if (primary)
        control = &PrimaryCapsule::Create(rect, title, pressed, std::nullopt, 18);
    else
        control = &TextAction::Create(rect, title, pressed, role, 18);
    // The name is copied before the rect is renamed. A rect called "First action" ends up as
    // "First action layout", and the button inside it becomes "First action".
    const std::string name = rect.Name();
    control->GetNode().SetName(name);
    rect.SetName(name + " layout");
    UiElements::Stretch(control->GetNode());
    return *control;
}

Node& VelmoApp::MakeSectionScroll(Node& parent, const std::string& name,
                                  platform::ui2d::ScrollView*& scroll) {
    // The viewport fills the parent and clips. The content hangs from its top edge and starts with
    // no height, because MetaRow sets the height as rows arrive.
    Node& viewport = StretchedRect(name + " viewport", parent);
    auto& touch = viewport.AddComponent<TouchSurface>();
    touch.MinimumTarget = false;
    viewport.AddComponent<platform::ui2d::RectClip>();
    Node& content = UiElements::Rect(name + " content", viewport);
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    content.SetAnchoredPosition({0, 0});
    auto& view = viewport.AddComponent<platform::ui2d::ScrollView>();
    view.SetContent(&content);
    view.SetViewport(&viewport);
    view.WheelStep = 32;
    DemandRendering::ObserveScroll(view);
    scroll = &view;
    return content;
}

// ---------------------------------------------------------------------------------------------------
// Texts

UiText VelmoApp::MetaPlayerName(const std::string& name) {
    // An empty name counts as blank, since all_of is true for no characters. The unsigned
    // parameter matters: isspace is undefined for negative values, which the bytes of non-Latin
    // names can be where char is signed.
    const bool blank = std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); });
    return blank ? L::T("section.player_unavailable") : L::Raw(name);
}

UiText VelmoApp::MetaDate(const std::string& text) {
    return L::Date(text);
}

UiText VelmoApp::LeagueName(const std::string& league) {
    // The match is exact, so "gold" gives the key "ranking.gold", while "Gold" or an empty string
    // is shown as calibrating.
    for (const char* known : {"bronze", "silver", "gold", "platinum", "diamond", "master"})
        if (league == known) return L::T(std::string("ranking.") + known);
    return L::T("ranking.calibrating");
}

// ---------------------------------------------------------------------------------------------------
// Back, return and reload

// The opening of a section that loads: the frame, then its loading text.
int VelmoApp::OpenSection(ScreenId id, const UiText& title, Callback back, bool tabs,
                          const char* loadingKey) {
    // The number is returned so that the caller's load can check with MetaAlive that its section
    // is still the one shown.
    const int generation = BeginMeta(id, title, std::move(back), tabs);
    MetaText(L::T(loadingKey), 64, false);
    return generation;
}

platform::ui2d::Node& VelmoApp::SectionInset(const std::string& name, platform::ui2d::Node& parent,
                                             float left, float right, float top, float bottom) {
    platform::ui2d::Node& rect = UiElements::Rect(name, parent);
    // All four insets are positive distances inwards. Right and top are negated because they are
    // measured from the upper right corner. In a 300 by 200 parent, insets of left 10, right 20,
    // top 30 and bottom 40 leave x 10 to 280 and y 40 to 170.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({left, bottom});
    rect.SetOffsetMax({-right, -top});
    return rect;
}

bool VelmoApp::TryMetaBack() {
    // metaBack outlives its section, since NewScreen does not clear it. The screen comparison
    // keeps an old action from running on a later screen such as Game; false tells the caller that
    // nothing was done.
    if (CurrentScreen != metaNavigationScreen || !metaBack) return false;
    Callback action = metaBack;  // the action may replace metaBack while it runs
    action();
    return true;
}

void VelmoApp::NavigateProfileSection(const std::string& key) {
    // A key that is not listed leaves the screen as it is.
    if (key == "Profile") return Nav().ShowProfile();
    if (key == "Ladder") return Nav().ShowRankedOverview();
    if (key == "History") return Nav().ShowHistory();
    if (key == "Friends") return Nav().ShowFriends();
    if (key == "SeasonAwards") return Nav().ShowSeasonAwards();
}

VelmoApp::Callback VelmoApp::CaptureMetaReturn() {
    // The choice is made now, while the screen to return to is still current. By the time the
    // callback runs, CurrentScreen names another screen.
    const ScreenId screen = CurrentScreen;
    // Lesson and rule pages all lead back to the training library, as the group or chapter that
    // was open is not captured.
    if (screen == ScreenId::Lessons || screen == ScreenId::LessonGroup || screen == ScreenId::Rules ||
        screen == ScreenId::RuleChapter)
        return [this] { Nav().ShowTrainingLibrary(); };
    if (screen == ScreenId::BlockedPlayers) return [this] { Nav().ShowBlockedPlayers(); };
    if (screen == ScreenId::Ladder) return [this] { Nav().ShowRankedOverview(); };
    if (screen == ScreenId::AccountSettings) return [this] { Nav().ReturnToSettings(); };
    if (screen == ScreenId::Friends) return [this] { Nav().ShowFriends(); };
    if (screen == ScreenId::History) return [this] { Nav().ShowHistory(); };
    if (screen == ScreenId::SeasonAwards) return [this] { Nav().ShowSeasonAwards(); };
    if (screen == ScreenId::Profile) return [this] { Nav().ShowProfile(); };
    if (screen == ScreenId::Information) return [this] { Nav().ShowInformation(); };
    // returnToGame is copied into the callback, so a change made before the return does not affect
    // it. The season below is kept in the same way.
    if (screen == ScreenId::Collection)
        return [this, fromGame = returnToGame] { Nav().ShowCollectionScreen(fromGame, false); };
    if (screen == ScreenId::SeasonResults)
        return [this, season = viewedSeason] { Nav().ShowSeasonResults(season); };
    // A game is returned to only if a match was active at the capture; otherwise the way back is
    // Home.
    if (screen == ScreenId::Game && match->ActiveMatch()) return [this] { Nav().ShowGame(); };
    return [this] { Nav().ShowHomeScreen(); };
}

void VelmoApp::ReloadMeta() {
    // Retry opens the current section again from the start. Screens that are not listed, the
    // account settings among them, end up in the unified settings.
    const ScreenId screen = CurrentScreen;
    if (screen == ScreenId::BlockedPlayers) return Nav().ShowBlockedPlayers();
    if (screen == ScreenId::Ladder) return Nav().ShowRankedOverview();
    if (screen == ScreenId::Friends) return Nav().ShowFriends();
    if (screen == ScreenId::Support) return Nav().ShowSupport();
    if (screen == ScreenId::History) return Nav().ShowHistory();
    if (screen == ScreenId::SeasonAwards) return Nav().ShowSeasonAwards();
    if (screen == ScreenId::Profile) return Nav().ShowProfile();
    if (screen == ScreenId::SeasonResults) return Nav().ShowSeasonResults(viewedSeason);
    Nav().ShowUnifiedSettings(false, false);
}

}  // namespace velmo
