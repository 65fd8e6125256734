// The section frame: the page on show, its rows, its loads and the texts the sections share.
#include "shell/section_page.h"

#include <algorithm>
#include <cctype>

#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "services/api_call.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_flow.h"
#include "shell/section_shell.h"
#include "shell/shell_services.h"
#include "ui/demand_rendering.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

namespace {
// The smallest a section capsule's label gets when even two lines do not fit.
constexpr float SectionActionMinimumSize = 14;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Section frame

SectionPage::SectionPage(BackNavigationParts parts)
    : frame(parts.Frame),
      services(parts.Services),
      panel(parts.Panel),
      back(std::move(parts)),
      shown(std::make_shared<Shown>()) {
    // This first record has no root, so a handle taken before any screen begins reads as not
    // alive.
    shown->Owner = this;
}

void SectionPage::UseScreens(Navigator& navigator, BackTargets& targets) {
    // Until this runs nav is null, and both GoHome and the tab navigation do nothing.
    nav = &navigator;
    back.UseScreens(navigator, targets);
}

void SectionPage::GoHome() {
    if (nav) nav->ShowHomeScreen();
}

SectionPage::~SectionPage() = default;

bool SectionPage::Page::Alive() const {
    // The section holds the only lasting strong pointer to the record. Once it is replaced or the
    // section is destroyed, the lock fails, and Owner is not read.
    const std::shared_ptr<const Shown> page = shown.lock();
    return page && page->Owner && page->Owner->Showing(*page);
}

bool SectionPage::Showing(const Shown& page) const {
    const Node* root = page.Root.Get();
    // The screen can also change through the frame without BeginScreen, which leaves this record
    // in place. Comparing its root with the frame's present one catches that case.
    return root && root == frame.ScreenRoot().Get() && root->ActiveInHierarchy() && !root->IsDestroyPending();
}

void SectionPage::DropPage() {
    // A fresh record expires every handle given out before, while the nodes on screen stay as they
    // are. The new record has no root, so CurrentPage also reads as not alive until the next
    // BeginScreen.
    shown = std::make_shared<Shown>();
    shown->Owner = this;
}

SectionPage::Page SectionPage::BeginScreen(ScreenId id, Callback action) {
    // The screen changes first, because the root recorded below must be the new screen's.
    // Replacing the record afterwards expires the handles of the page before it.
    frame.NewScreen(id);
    if (services.Board()) services.Board()->SetGameView(false, false, 72, 32);
    // The last page is gone; what the new one holds starts empty.
    shown = std::make_shared<Shown>();
    shown->Owner = this;
    shown->Root = frame.ScreenRoot();
    // Cleared here because BeginFrame does not fill the meta handles: on a bare frame MetaContent,
    // MetaFlow and MetaScroll answer null.
    sectionShell = {};
    metaContent = {};
    metaScroll = {};
    metaFlow = {};
    metaY = 0;
    // An empty action is replaced here, so the held back action always has a target.
    back.SetMetaBack(id, action ? std::move(action) : Callback([this] { GoHome(); }));
    return CurrentPage();
}

SectionPage::Page SectionPage::BeginMeta(ScreenId id, const UiText& title, Callback action, bool tabs) {
    // Builds from the outside in: the screen and its record, the shell with rail and heading, then
    // the scrolled content and the flow that stacks its rows. MetaRow can be used only after the
    // last of these.
    const Page page = BeginScreen(id, std::move(action));
    // The two season screens get the tabs even when the caller passes false.
    const bool showTabs = tabs || id == ScreenId::SeasonAwards || id == ScreenId::SeasonResults;
    // The tab bar marks its tab by the screen's name; the results belong to the awards' tab.
    const std::string active(ScreenName(id == ScreenId::SeasonResults ? ScreenId::SeasonAwards : id));
    Node* outer = frame.CurrentScreenRoot() ? &frame.CurrentScreenRoot()->Rect() : nullptr;
    // Without a screen root the page has begun, but it has no shell and no scrolled content, so
    // those accessors stay null.
    if (!outer) return page;
    // The rail's button looks the action up at each press, so a back action set later takes effect
    // without rebuilding the shell. It calls a local copy, which stays alive even if the action
    // begins another page.
    SectionShell& shell = SectionShell::Create(
        *outer, title, active,
        [this] {
            // The back action the frame holds when the button is pressed.
            if (Callback action = back.MetaBack()) action();
        },
        [this](const std::string& key) { NavigateProfileSection(key); }, showTabs, services.Device());
    sectionShell = platform::ui2d::Handle<SectionShell>(&shell);
    // The disc is for pages without tabs only. Its centre lies 18 units left of the heading's left
    // edge, halfway up.
    if (!showTabs)
        if (auto* heading = shell.Heading()) {
            Disc& disc = UiElements::Shape<Disc>(heading->GetNode(), "Section disc", UiRole::Accent);
            Node& d = disc.GetNode();
            d.SetAnchors({0, 0.5f}, {0, 0.5f});
            d.SetPivot({0.5f, 0.5f});
            d.SetSizeDelta({9, 9});
            d.SetAnchoredPosition({-18, 0});
        }
    platform::ui2d::ScrollView* scroll = nullptr;
    Node& content = MakeSectionScroll(*shell.Content(), "Meta", scroll);
    metaContent = Rect(&content);
    metaScroll = platform::ui2d::Handle<platform::ui2d::ScrollView>(scroll);
    // The flow sits on the content node itself, because it reads the width from its own node and
    // writes the height back to it.
    metaFlow = platform::ui2d::Handle<SectionFlow>(&content.AddComponent<SectionFlow>());
    metaY = 0;
    return page;
}

SectionPage::Page SectionPage::BeginLearningScreen(ScreenId id, const UiText& title, Callback action) {
    // Asks for no tabs, so the page gets the heading disc, unless its id is one of the two that
    // force the tabs.
    return BeginMeta(id, title, action ? std::move(action) : Callback([this] { GoHome(); }), false);
}

SectionPage::Page SectionPage::BeginFrame(ScreenId id, const UiText& title, const std::string& activeSection,
                                          Callback action) {
    // The action is copied here because the shell takes the original below. This button keeps the
    // action it was made with, whereas the one from BeginMeta reads the held action at each press.
    const Page page = BeginScreen(id, action);
    Node* outer = frame.CurrentScreenRoot() ? &frame.CurrentScreenRoot()->Rect() : nullptr;
    if (!outer) return page;
    SectionShell& shell =
        SectionShell::Create(*outer, title, activeSection, std::move(action), {}, false, services.Device());
    sectionShell = platform::ui2d::Handle<SectionShell>(&shell);
    return page;
}

SectionShell* SectionPage::Shell() const {
    return sectionShell.Get();
}
Node* SectionPage::MetaContent() const {
    return metaContent.Get();
}
SectionFlow* SectionPage::MetaFlow() const {
    return metaFlow.Get();
}
platform::ui2d::ScrollView* SectionPage::MetaScroll() const {
    return metaScroll.Get();
}

platform::Routine SectionPage::MetaSession(Page page, std::function<void(bool)> done) {
    // The callback writes to these by reference. They live in the coroutine's frame, so they
    // remain valid while it is suspended in the await below.
    bool finished = false, ok = false;
    UiText error;
    if (VelmoApiClient* client = services.Api().Get()) {
        auto call = client->EnsureGuest([&finished, &ok, &error](bool success, ApiErrorText failure) {
            finished = true;
            ok = success;
            error = std::move(failure);
        });
        co_await AwaitCall(std::move(call));
    } else {
        // No client counts as a finished call that failed, so being offline takes the same path to
        // the error rows without waiting.
        finished = true;
        error = L::T("api.offline");
    }
    // Checked after the wait and before any row is touched: by now the content may belong to
    // another page. In that case done is not called at all.
    if (!page.Alive()) co_return;
    // If the wait ends without the callback having run, finished is still false and this counts as
    // a failure. The error is then empty, and the general text stands in for it.
    if (!finished || !ok) {
        MetaClear();
        MetaText(error ? error : L::T("section.load_failed"), 94, false);
        MetaButton(
            L::T("common.retry"), [this] { back.ReloadMeta(); }, false);
        // The settings screen keeps its language and settings entries within reach even when no
        // session can be had.
        if (frame.CurrentScreen() == ScreenId::AccountSettings) {
            MetaButton(
                L::T("common.language"),
                [this] {
                    if (nav) nav->ShowLanguageSettings();
                },
                false);
            MetaButton(
                L::T("common.settings"),
                [this] {
                    if (nav) nav->ShowSettings();
                },
                false);
        }
        // Runs after the error rows are in place, so whatever the caller adds comes below them.
        if (done) done(false);
        co_return;
    }
    if (done) done(true);
}

// ---------------------------------------------------------------------------------------------------
// Rows

Node& SectionPage::MetaRow(const std::string& name, float height) {
    // Needs a page with scrolled content, since the content is used unchecked. The row is placed
    // at once from metaY and also registered with the flow, which may move it later. Rows of 64
    // and 94 start at 0 and 73, and metaY ends at 176. It adds up the heights asked for, not those
    // the flow measures.
    Node& content = *metaContent.Get();
    Node& row = UiElements::Rect(name, content);
    row.SetAnchors({0, 1}, {1, 1});
    row.SetPivot({0.5f, 1});
    row.SetSizeDelta({0, height});
    row.SetAnchoredPosition({0, -metaY});
    metaY += height + SectionFlow::Gap;
    content.SetSizeDelta({content.SizeDelta().x, metaY});
    // The height given here becomes the row's minimum in the flow, which restacks the rows on its
    // next late update.
    if (auto* flow = metaFlow.Get()) flow->Add(row, height);
    return row;
}

LocalizedTextLabel& SectionPage::MetaText(const UiText& text, float height, bool heading) {
    Node& row = MetaRow("Meta text", height);
    auto& label =
        UiElements::Label(row, "Text", text, heading ? 18 : 16, heading ? UiRole::Ink : UiRole::Muted,
                          heading ? 600 : 400, heading, true);
    // Texts can come from outside the game's own tables, so tag-like characters in them must not
    // be read as markup.
    label.SetRichText(false);
    label.SetWrap(true);
    label.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
    UiElements::Stretch(label.GetNode());
    // Works only because MetaRow has already registered the row. The height is thus a lower bound:
    // a row asked for at 64 whose text needs 100 becomes 108.
    if (auto* flow = metaFlow.Get()) flow->Measure(row, label, 8);
    return label;
}

LocalizedTextLabel& SectionPage::MetaText(const std::string& text, float height, bool heading) {
    return MetaText(L::Raw(text), height, heading);
}

UiControl& SectionPage::MetaButton(const UiText& title, Callback action, bool primary) {
    // A keyed title names the row by its key, such as "common.retry", so the name does not change
    // with the language. Other titles share one fixed name.
    const std::string name = title.IsKeyed() ? std::string(title.Key()) : std::string("Meta action");
    Node& row = MetaRow(name, panel.GamePanelTarget());
    if (primary) {
        // The capsule gets a holder 300 wide at the row's left edge, because SectionAction
        // stretches its control over whatever node it is given.
        Node& holder = UiElements::Rect("Primary action", row);
        holder.SetAnchors({0, 0}, {0, 1});
        holder.SetPivot({0, 0.5f});
        holder.SetSizeDelta({300, 0});
        holder.SetAnchoredPosition({0, 0});
        return SectionAction(title, holder, std::move(action), true, UiRole::Accent);
    }
    ListRow& list = ListRow::Create(row, title, std::move(action));
    list.GetNode().SetName(name);
    UiElements::Stretch(list.GetNode());
    if (auto* label = list.Label()) label->SetFontSize(18);
    return list;
}

UiControl& SectionPage::MetaActions(const UiText& first, Callback firstAction, const UiText& second,
                                    Callback secondAction, bool primary) {
    // Each half gives up 12 units at the middle, leaving a gap of 24: in a row 400 wide the first
    // spans 0 to 188 and the second 212 to 400. Only the first can be primary, and it is the
    // control returned.
    Node& row = MetaRow("Related actions", panel.GamePanelTarget());
    Node& left = UiElements::Rect("First action", row);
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

void SectionPage::MetaFailure(const UiText& error, Callback retry) {
    // The rows are added below those already there; a caller that wants the error alone calls
    // MetaClear first. An empty error shows the general text.
    auto& label = MetaText(error ? error : L::T("section.load_failed"), 64, false);
    UiElements::TextTint(label, UiRole::Ink, 1);
    MetaButton(L::T("common.retry"), std::move(retry), false);
}

void SectionPage::MetaNotice(const UiText& message) {
    auto& label = MetaText(message, 64, false);
    UiElements::TextTint(label, UiRole::Ink, 1);
}

void SectionPage::MetaDivider(Node& row) {
    // The line is a child of the row, laid along its bottom edge, and is not registered with the
    // flow, so it adds no height.
    Hairline& line = UiElements::Shape<Hairline>(row, "Divider", UiRole::Ink);
    line.BindOver(UiRole::Ink, 0.13f);
    Node& node = line.GetNode();
    node.SetAnchors({0, 0}, {1, 0});
    node.SetPivot({0.5f, 0});
    node.SetSizeDelta({0, 1});
    node.SetAnchoredPosition({0, 0});
}

void SectionPage::MetaClear() {
    if (Node* content = metaContent.Get()) {
        // Going from the last child to the first keeps the remaining indices right even if a child
        // leaves the list at once. Each is switched off before it is destroyed, so one whose
        // destruction is still pending no longer shows.
        for (int i = content->ChildCount() - 1; i >= 0; --i) {
            Node& child = content->Child(i);
            child.SetActive(false);
            child.Destroy();
        }
        content->SetSizeDelta({content->SizeDelta().x, 0});
    }
    // The flow's items and metaY are reset together with the nodes; otherwise the next row would
    // start below the space of the old ones.
    if (auto* flow = metaFlow.Get()) flow->Clear();
    metaY = 0;
}

LocalizedTextLabel& SectionPage::SectionLabel(const UiText& text, Node& rect, float size, UiRole role,
                                              bool heading, int alignment) {
    auto& label = UiElements::Label(rect, rect.Name(), text, size, role, heading ? 600 : 400, heading, true);
    UiElements::Stretch(label.GetNode());
    // The number is turned into a horizontal and a vertical part by the factory, so callers must
    // use its numbering.
    const auto [h, v] = UiFactory::Alignment(alignment);
    label.SetAlignment(h, v);
    label.SetWrap(true);
    label.SetRichText(false);
    return label;
}

UiControl& SectionPage::SectionAction(const UiText& title, Node& rect, Callback action, bool primary,
                                      UiRole role) {
    // The action may be empty, and calling an empty std::function throws, so the press goes
    // through this check.
    auto pressed = [action] {
        if (action) action();
    };
    UiControl* control = nullptr;
    if (primary) {
        PrimaryCapsule& capsule = PrimaryCapsule::Create(rect, title, pressed, std::nullopt, 18);
        // Half a narrow window's row is short for "Создать приглашение" at 18 pt: the label keeps 8
        // units off the capsule's ends, takes a second line and only then gets smaller.
        if (auto* label = capsule.Label()) UiElements::FitLabel(*label, SectionActionMinimumSize, 8, 4);
        control = &capsule;
    } else
        control = &TextAction::Create(rect, title, pressed, role, 18);
    // The name moves from the rect to the control: "First action" becomes the control's, and the
    // rect is left as "First action layout". It is copied first, because the rect is renamed
    // afterwards.
    const std::string name = rect.Name();
    control->GetNode().SetName(name);
    rect.SetName(name + " layout");
    UiElements::Stretch(control->GetNode());
    return *control;
}

Node& SectionPage::MakeSectionScroll(Node& parent, const std::string& name,
                                     platform::ui2d::ScrollView*& scroll) {
    // The viewport carries the touch surface, the clip and the scroll view, and the content hangs
    // below it. The clip has to be on the viewport, which keeps its size while the content grows
    // past it.
    Node& viewport = UiElements::StretchedRect(name + " viewport", parent);
    auto& touch = viewport.AddComponent<TouchSurface>();
    touch.MinimumTarget = false;
    viewport.AddComponent<platform::ui2d::RectClip>();
    Node& content = UiElements::Rect(name + " content", viewport);
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    // The content starts with no height, pinned to the viewport's top. Rows give it its height as
    // they are added, and it grows downwards.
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

UiText SectionPage::MetaPlayerName(const std::string& name) {
    // An empty name counts as blank too, since all_of is true for an empty range. The unsigned
    // char matters: bytes of non-Latin UTF-8 letters can be negative as char, which isspace does
    // not accept.
    const bool blank = std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); });
    return blank ? L::T("section.player_unavailable") : L::Raw(name);
}

UiText SectionPage::MetaDate(const std::string& text) {
    return L::Date(text);
}

UiText SectionPage::LeagueName(const std::string& league) {
    // The match is exact: "gold" gives "ranking.gold", while "Gold", an empty string or an unknown
    // league falls through to the calibrating text.
    for (const char* known : {"bronze", "silver", "gold", "platinum", "diamond", "master"})
        if (league == known) return L::T(std::string("ranking.") + known);
    return L::T("ranking.calibrating");
}

// ---------------------------------------------------------------------------------------------------
// Openings and insets

// The opening of a section that loads: the frame, then its loading text.
SectionPage::Page SectionPage::OpenSection(ScreenId id, const UiText& title, Callback action, bool tabs,
                                           const char* loadingKey) {
    const Page page = BeginMeta(id, title, std::move(action), tabs);
    // The loading text is an ordinary row. MetaSession clears it on failure, but on success it
    // stays until the section calls MetaClear.
    MetaText(L::T(loadingKey), 64, false);
    return page;
}

platform::ui2d::Node& SectionPage::SectionInset(const std::string& name, platform::ui2d::Node& parent,
                                                float left, float right, float top, float bottom) {
    platform::ui2d::Node& rect = UiElements::Rect(name, parent);
    rect.SetAnchors({0, 0}, {1, 1});
    // Offsets count from the lower left and upper right corners, so right and top change sign.
    // Insets of 10 on all sides in a parent of 100 by 60 leave 80 by 40.
    rect.SetOffsetMin({left, bottom});
    rect.SetOffsetMax({-right, -top});
    return rect;
}

void SectionPage::NavigateProfileSection(const std::string& key) {
    // The keys are compared as exact text, and one that matches none of them opens nothing.
    if (!nav) return;
    if (key == "Profile") return nav->ShowProfile();
    if (key == "Ladder") return nav->ShowRankedOverview();
    if (key == "History") return nav->ShowHistory();
    if (key == "Friends") return nav->ShowFriends();
    if (key == "SeasonAwards") return nav->ShowSeasonAwards();
}

}  // namespace velmo
