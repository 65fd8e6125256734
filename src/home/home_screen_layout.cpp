/*
 * Builds the Home screen's elements over the board, then sizes, colours and fills them. Build
 * creates the tree once; after that, texts come in through SetState and taps go out as events.
 * Layout feeds the canvas, safe area and board framing into HomeLayoutGeometry and places the
 * result, while LayoutText fits the texts into the stored measures. Theme and language changes set
 * needsLayout, and OnLateUpdate also watches the sizes and lays out again when something differs.
 * Elements must exist before colouring or layout, and LayoutText needs the measures of an earlier
 * Layout.
 */
#include "home/home_screen_layout.h"

#include <algorithm>
#include <cmath>

#include "board/board_view.h"
#include "common/errors.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/device/device.h"
#include "platform/gfx/camera.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "platform/ui2d/text_label.h"
#include "ui/demand_rendering.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/theme_catalog.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::TextAlignH;
using platform::TextAlignV;
using platform::ui2d::Node;

namespace {

void Place(Node& node, const HomeBox& box) {
    UiElements::Box(node, box.X, box.Y, box.Width, box.Height);
}

LocalizedTextLabel& MakeLabel(Node& parent, const std::string& name, const UiText& text, float size,
                              int weight, bool heading) {
    auto& label = UiElements::Label(parent, name, text, size, UiRole::OnWall, weight, heading, true);
    // Rich text is off so that a player's name containing markup characters is shown letter by
    // letter.
    label.SetRichText(false);
    return label;
}

void Baseline(platform::ui2d::TextLabel& label, float x, float baseline, float width, float size,
              bool right) {
    // Midline alignment goes together with the box computed here; callers that want another
    // alignment set it after this call.
    Place(label.GetNode(), HomeLayoutGeometry::Baseline(x, baseline, width, size));
    label.SetAlignment(right ? TextAlignH::Right : TextAlignH::Left, TextAlignV::Midline);
}

// Combining marks, joiners and variation selectors stay with the character before them.
bool Continues(char32_t c) {
    // Besides the marks, this covers the emoji skin tones from 0x1F3FB to 0x1F3FF, so a thumb with
    // a skin tone stays one character.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF);
}

std::u32string Decode(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xD0 shifted right by 5 is 6, so two bytes. A
        // byte that fits no pattern is taken alone.
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the string is read byte by byte, which keeps the loop
        // below inside the text.
        if (i + n > text.size()) n = 1;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        // Each further byte adds six bits: D0 90 starts as 0x10, becomes 0x400 after the shift,
        // and ends as 0x410.
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

// The reverse of Decode: 0x410 becomes D0 90 again. A byte that Decode had to take alone comes
// back as a two-byte character, so 0xE9 turns into C3 A9.
std::string Encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Upper case for the scripts the game's players write their names in (Latin, Cyrillic, Greek).
char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // 0xF7 is the division sign, which sits among the letters but has no upper case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c >= 0x0430 && c <= 0x044F) return c - 32;  // а..я
    // This block lies 80 above its capitals, not 32: 0x451 becomes 0x401.
    if (c >= 0x0450 && c <= 0x045F) return c - 80;  // ѐ..џ (ё)
    // The final sigma, 0x3C2, is left alone because there is no capital 32 places below it.
    if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return c - 32;
    if (c >= 0x0100 && c <= 0x017F && (c & 1) && c != 0x0131 && c != 0x0138 && c != 0x0149) return c - 1;
    return c;
}

bool Blank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0 || c == 0x3000;
}

}  // namespace

// Takes the first visible character with everything attached to it, and raises its case: " anna"
// gives "A", and an e followed by a combining acute keeps its accent. An empty or blank name gives
// "?".
std::string HomeScreenLayout::InitialOf(const std::string& name) {
    std::u32string text = Decode(name);
    std::size_t start = 0;
    while (start < text.size() && Blank(text[start])) ++start;
    if (start == text.size()) return "?";
    std::size_t end = start + 1;
    while (end < text.size() && Continues(text[end])) {
        ++end;
        // A joiner takes the next character with it.
        if (text[end - 1] == 0x200D && end < text.size()) ++end;
    }
    std::u32string first = text.substr(start, end - start);
    // Changing the first code point is enough, since what follows it here is marks or joined
    // characters. The text is not empty, as the "?" case has already returned.
    first[0] = Upper(first[0]);
    return Encode(first);
}

// Board and device may be null and are checked where they are used; the root is required. The
// order of the steps matters: the elements are created from firstRun, and colours and layout then
// write to those elements.
HomeScreenLayout& HomeScreenLayout::Build(Node* fullRoot, BoardView* board, bool startup, bool firstRun,
                                          const platform::IDevice* device) {
    if (!fullRoot) throw ArgumentNullError("fullRoot");
    Node& composition = UiElements::Rect("Home composition", *fullRoot);
    UiElements::Stretch(composition);
    auto& layout = composition.AddComponent<HomeScreenLayout>();
    layout.full = fullRoot;
    layout.board = board;
    layout.device = device;
    layout.startupPending = startup;
    layout.firstRun = firstRun;
    layout.CreateElements();
    // Until this is set, OnEnable, OnLateUpdate and LayoutText return early, so a callback
    // arriving during creation does not reach elements that do not exist yet.
    layout.initialized = true;
    layout.Subscribe();
    layout.Retint();
    layout.Layout();
    return layout;
}

void HomeScreenLayout::CreateElements() {
    Node& composition = GetNode();
    Node& d = UiElements::Rect("Home drawing", composition);
    // Anchor and pivot are both the top left corner, so Layout can scale the drawing from that
    // corner and move it down with a negative y.
    d.SetAnchors({0, 1}, {0, 1});
    d.SetPivot({0, 1});
    d.SetAnchoredPosition({0, 0});
    design = &d;

    // The showcase raises the same event as the primary action, so tapping the board area and
    // tapping the button lead to the same place.
    auto& show = TextAction::Create(
        d, L::Raw(""), [this] { (firstRun ? LearnRequested : MainRequested).Raise(); }, UiRole::OnWall, 22);
    show.GetNode().SetName("Home showcase");
    if (auto* surface = show.GetNode().GetComponent<TouchSurface>()) surface->MinimumTarget = false;
    showcase = &show;

    auto& mark = MakeLabel(d, "Wordmark", L::Raw("VELMO"), 34, 800, true);
    mark.SetCharacterSpacing(14.705882f);
    wordmark = &mark;
    product = &MakeLabel(d, "Product type", L::T("home.long_velmo"), 19, 400, false);

    // In the first run the title and caption are final here, because SetState leaves both alone
    // then. Otherwise they start blank and SetState fills them.
    auto& main = TextAction::Create(
        d, firstRun ? L::T("home.learn_to_play") : L::Raw(""),
        [this] { (firstRun ? LearnRequested : MainRequested).Raise(); }, UiRole::OnWall, 27);
    main.GetNode().SetName(firstRun ? "First run learn" : "Home primary");
    if (auto* label = main.Label()) label->SetFont(platform::FontFamily::Unbounded, 600);
    primary = &main;
    playDisc = &UiElements::Shape<Disc>(main.GetNode(), "Primary disc", UiRole::OnWall);
    playGlyph = &UiElements::Shape<Glyph>(main.GetNode(), "Play", UiRole::Wall);
    playGlyph->Kind = GlyphKind::Play;
    auto& caption = MakeLabel(main.GetNode(), "Main caption",
                              firstRun ? L::T("home.three_lessons") : L::Raw(""), 21, 400, false);
    caption.SetWrap(true);
    caption.SetAlignment(TextAlignH::Left, TextAlignV::Top);
    mainCaption = &caption;
    // Moved last so that the title is drawn after the disc, the glyph and the caption, which were
    // added to the same node later than it.
    if (auto* label = main.Label()) label->GetNode().SetAsLastSibling();

    auto& line = UiElements::Shape<Hairline>(d, "Home divider", UiRole::Wall);
    line.Thickness = 1.5f;
    line.BindOver(UiRole::OnWall, 0.25f);
    divider = &line;

    Node& viewport = UiElements::Rect("Home modes viewport", d);
    // The rows live in a content node inside this clipped viewport, so a menu taller than its
    // space scrolls without drawing over the rest of Home.
    viewport.AddComponent<platform::ui2d::RectClip>();
    viewport.AddComponent<TouchSurface>().MinimumTarget = false;
    Node& content = UiElements::Rect("Home modes", viewport);
    content.SetAnchors({0, 1}, {0, 1});
    content.SetPivot({0, 1});
    auto& scroll = viewport.AddComponent<platform::ui2d::ScrollView>();
    scroll.SetContent(&content);
    scroll.SetViewport(&viewport);
    scroll.WheelStep = 32;
    menuViewport = &viewport;
    menuContent = &content;
    menuScroll = &scroll;
    // The rows are created in the first run too and merely hidden, so SetState and Layout can
    // write to them without asking which form is shown.
    viewport.SetActive(!firstRun);

    // The three arrays and the stored rows share one index. SetState writes the details of 0 and
    // 1, ranked and computer; 2 and 3 keep the texts given here. Reordering one array means
    // reordering the others and those uses.
    const char* names[4] = {"Ranked", "Computer", "Hotseat", "Friend"};
    const char* keys[4] = {"home.ranked_mode", "section.computer", "home.two_players", "history.friend_game"};
    Event<>* requests[4] = {&RankedRequested, &ComputerRequested, &HotseatRequested, &FriendRequested};
    for (int i = 0; i < 4; ++i) {
        // The handler keeps the event's address and not the loop index, which is gone by the time
        // of a tap. The events are members, so the address holds while the layout lives.
        Event<>* request = requests[i];
        auto& row = TextAction::Create(
            content, L::T(keys[i]), [request] { request->Raise(); }, UiRole::OnWall, 24);
        row.GetNode().SetName(names[i]);
        auto& ring = UiElements::Shape<Ring>(row.GetNode(), "Mode marker", UiRole::OnWall);
        ring.Thickness = 2.4f;
        UiText detail = i == 2   ? L::T("home.on_device_detail")
                        : i == 3 ? L::T("home.with_an_invite_code")
                                 : L::Raw("");
        auto& label = MakeLabel(row.GetNode(), "Mode detail", detail, 20, 400, false);
        label.SetWrap(true);
        label.SetAlignment(TextAlignH::Right, TextAlignV::Middle);
        modes[i] = &row;
        modeRings[i] = &ring;
        details[i] = &label;
    }

    auto& quick = TextAction::Create(
        d, L::T("home.quick_start"), [this] { QuickStartRequested.Raise(); }, UiRole::OnWall, 24);
    quick.GetNode().SetName("First run computer");
    if (auto* label = quick.Label()) label->SetWrap(true);
    quick.GetNode().SetActive(firstRun);
    quickStart = &quick;

    auto& lessons = TextAction::Create(
        d, L::T("home.training"), [this] { LearnRequested.Raise(); }, UiRole::OnWall, 22);
    lessons.GetNode().SetName("Training library");
    if (auto* label = lessons.Label()) label->SetFont(platform::FontFamily::GolosText, 500);
    learningGlyph = &UiElements::Shape<Glyph>(lessons.GetNode(), "Book", UiRole::OnWall);
    learningGlyph->Kind = GlyphKind::Book;
    // The lessons link and the quick start exclude each other: the first run shows the quick
    // start, later visits the lessons.
    lessons.GetNode().SetActive(!firstRun);
    learning = &lessons;

    auto& looks = TextAction::Create(
        d, L::T("home.collection"), [this] { CollectionRequested.Raise(); }, UiRole::OnWall, 22);
    looks.GetNode().SetName("Collection");
    if (auto* label = looks.Label()) label->SetFont(platform::FontFamily::GolosText, 500);
    collectionGlyph = &UiElements::Shape<Glyph>(looks.GetNode(), "Board", UiRole::OnWall);
    collectionGlyph->Kind = GlyphKind::Board;
    collection = &looks;

    auto& name = MakeLabel(d, "Player name", L::Raw(""), 22, 600, false);
    // A name too long for its box ends in an ellipsis instead of running into its neighbours.
    name.SetOverflow(platform::TextOverflow::Ellipsis);
    playerName = &name;
    auto& status = MakeLabel(d, "Player status", L::Raw(""), 19, 400, false);
    status.SetWrap(true);
    status.SetAlignment(TextAlignH::Right, TextAlignV::Top);
    status.SetOverflow(platform::TextOverflow::Ellipsis);
    playerStatus = &status;

    auto& account = TextAction::Create(
        d, L::Raw(""), [this] { ProfileRequested.Raise(); }, UiRole::Wall, 20);
    account.GetNode().SetName("Profile");
    profile = &account;
    // The disc sits behind the initial, in the same visual.
    Node& discParent = account.Label() && account.Label()->GetNode().Parent()
                           ? *account.Label()->GetNode().Parent()
                           : account.GetNode();
    profileDisc = &UiElements::Shape<Disc>(discParent, "Profile disc", UiRole::OnWall);
    profileDisc->GetNode().SetAsFirstSibling();
    // The action may come without a label. profileInitial then stays empty, which RefreshInitial
    // and Layout both check for.
    if (auto* label = account.Label()) {
        label->GetNode().SetName("Profile initial");
        label->SetFont(platform::FontFamily::Unbounded, 600);
        label->SetAlignment(TextAlignH::Center, TextAlignV::Middle);
        label->SetRichText(false);
        label->GetNode().SetAsLastSibling();
        profileInitial = label;
    }

    auto& sliders = IconButton::Create(
        d, GlyphKind::Sliders, [this] { SettingsRequested.Raise(); }, UiRole::OnWall, false);
    sliders.GetNode().SetName("Settings");
    settings = &sliders;

    auto& look = MakeLabel(d, "Skin name", L::Raw(""), 15, 500, true);
    look.SetCharacterSpacing(20);
    skinName = &look;

    // The layout colours these three itself.
    for (auto* label : {playerName.Get(), playerStatus.Get(), skinName.Get()})
        if (auto* binding = label->GetNode().GetComponent<ThemeBinding>()) binding->SetEnabled(false);
}

void HomeScreenLayout::Subscribe() {
    // Build and OnEnable both call this; the flag keeps a second call from adding handlers whose
    // subscriptions would be lost.
    if (subscribed) return;
    subscribed = true;
    themeSubscription = UiTheme::Changed().Subscribe([this] {
        // Colours change at once, while the layout waits for OnLateUpdate, so several changes
        // within a frame cost one layout.
        Retint();
        needsLayout = true;
    });
    languageSubscription = GameLocale::Changed().Subscribe([this] {
        // The stored name can be a localised text, so its first letter may differ in the new
        // language. Widths differ as well, hence the layout.
        RefreshInitial();
        needsLayout = true;
    });
}

void HomeScreenLayout::Unsubscribe() {
    // Called on disabling and again on destruction; the flag makes the second call do nothing.
    if (!subscribed) return;
    subscribed = false;
    UiTheme::Changed().Unsubscribe(themeSubscription);
    GameLocale::Changed().Unsubscribe(languageSubscription);
}

void HomeScreenLayout::OnEnable() {
    if (!initialized) return;
    Subscribe();
    // Theme changes were not heard while the layout was disabled, so the colours are taken anew.
    Retint();
    needsLayout = true;
}

void HomeScreenLayout::OnDisable() {
    Unsubscribe();
}
void HomeScreenLayout::OnDestroy() {
    Unsubscribe();
}

// Missing texts are written as empty ones, which clears what an earlier state left behind. Widths
// may change with the texts, so LayoutText follows, but the boxes from the last Layout still hold.
void HomeScreenLayout::SetState(const UiText& main, const UiText& caption, const UiText& rankedDetail,
                                const UiText& difficulty, const UiText& name, const UiText& status) {
    auto orEmpty = [](const UiText& text) { return text.IsNone() ? L::Raw("") : text; };
    if (!firstRun) {
        if (auto* label = primary->Label()) L::Set(*label, orEmpty(main));
        L::Set(*mainCaption.Get(), orEmpty(caption));
    }
    L::Set(*details[0].Get(), orEmpty(rankedDetail));
    L::Set(*details[1].Get(), orEmpty(difficulty));
    // A rating reads as a number in the heading face.
    const std::string resolved = rankedDetail.IsNone() ? std::string() : rankedDetail.Resolve();
    // The emptiness check is needed because all_of is true for an empty range. "1500" counts as a
    // number, while "" and "1500?" do not.
    const bool number = !resolved.empty() && std::all_of(resolved.begin(), resolved.end(),
                                                         [](char c) { return c >= '0' && c <= '9'; });
    const auto face = number ? platform::FontFamily::Unbounded : platform::FontFamily::GolosText;
    details[0]->SetFont(face, 400);
    // The status takes the face chosen from the ranked detail, so the two places change face
    // together.
    playerStatus->SetFont(face, 400);
    // Kept as a text and not as a resolved string, so that RefreshInitial can resolve it again
    // after a language change.
    currentPlayerName = orEmpty(name);
    L::Set(*playerName.Get(), currentPlayerName);
    L::Set(*playerStatus.Get(), orEmpty(status));
    RefreshInitial();
    LayoutText();
    DemandRendering::RequestFullRate(0.12f);
}

void HomeScreenLayout::RefreshInitial() {
    if (!profileInitial) return;
    const std::string name = currentPlayerName.IsNone() ? std::string() : currentPlayerName.Resolve();
    L::Set(*profileInitial.Get(), L::Raw(InitialOf(name)));
}

// Reads compactComposition, which Layout sets, so the result is right for the current form only
// once Layout has called it again. The first call, from Build, gives colours before any measures
// exist.
void HomeScreenLayout::Retint() {
    const BoardSkin skin = UiTheme::CurrentSkin();
    const UiPalette& palette = UiTheme::Palette();
    const UiColor sunInk =
        skin == BoardSkin::Solstice ? ThemeCatalog::Hex("3A1A0C") : palette[UiRole::OnWall];
    // In the compact composition the account texts use the palette's wall ink even on Solstice;
    // the settings icon keeps the special ink in both.
    const UiColor accountInk = compactComposition ? palette[UiRole::OnWall] : sunInk;
    playerName->SetColor(accountInk);
    playerStatus->SetColor(accountInk);
    if (auto* icon = settings->Icon()) {
        // The icon's own theme binding is switched off, as it would otherwise compete with the
        // colour set on the next line.
        if (auto* binding = icon->GetNode().GetComponent<ThemeBinding>()) binding->SetEnabled(false);
        icon->SetColor(sunInk);
    }
    skinName->SetColor(skin == BoardSkin::Solstice ? ThemeCatalog::Hex("3A2410") : palette[UiRole::Ink]);
    L::Set(*skinName.Get(), L::Raw(ThemeCatalog::Get(skin).Name));
    // On these two skins secondary texts are drawn at full strength; on the others they are dimmed
    // to between 0.66 and 0.75.
    const bool full = skin == BoardSkin::Prism || skin == BoardSkin::HighContrast;
    UiElements::TextTint(*mainCaption.Get(), UiRole::OnWall, full ? 1 : 0.75f);
    UiElements::TextTint(*product.Get(), UiRole::OnWall, full ? 1 : 0.7f);
    for (auto& detail : details) UiElements::TextTint(*detail.Get(), UiRole::OnWall, full ? 1 : 0.66f);
    DemandRendering::RequestFullRate(0.12f);
}

void HomeScreenLayout::Layout() {
    Node* root = full.Get();
    platform::ui2d::Canvas* canvas = GetCanvas();
    // A home screen that is fading out behind the next screen must not frame the board for Home any
    // more: the next screen has already chosen its own framing.
    if (!root || !canvas || !UiScreenRoot::IsLive(root)) return;
    const auto size = canvas->Size();
    // A canvas without height gives no usable scale. Leaving here keeps needsLayout and the
    // remembered sizes untouched, so OnLateUpdate can try again.
    if (size.y <= 0 || canvas->ScreenHeight() <= 0) return;

    HomeLayoutInput in;
    in.CanvasWidth = size.x;
    in.CanvasHeight = size.y;
    in.ScreenWidth = static_cast<float>(canvas->ScreenWidth());
    in.ScreenHeight = static_cast<float>(canvas->ScreenHeight());
    if (device) {
        const auto safe = device->SafeArea();
        in.SafeArea = {safe.X, safe.Y, safe.Width, safe.Height};
    }
    in.FirstRun = firstRun;
    in.MinimumTouchTarget = UiFactory::MinimumTouchTarget(*canvas);
    if (auto* label = learning->Label()) in.LessonsLabelWidth = label->PreferredWidth();
    in.WordmarkWidth = wordmark->PreferredWidth();
    if (board) {
        in.HomeWallScreenX = [this](float y) -> std::optional<float> { return board->HomeWallScreenX(y); };
    }
    // These are the values OnLateUpdate compares against. They are stored as soon as they are
    // read, so that the same sizes do not start another layout in the next frame.
    previousRootSize = size;
    previousScreenWidth = canvas->ScreenWidth();
    previousScreenHeight = canvas->ScreenHeight();
    previousSafeArea = in.SafeArea;
    if (board && board->ViewCamera()) {
        previousCameraWidth = board->ViewCamera()->PixelWidth();
        previousCameraHeight = board->ViewCamera()->PixelHeight();
    }

    // The board is framed first, so that the tap area can follow its viewport.
    auto first = HomeLayoutGeometry::Compute(in);
    if (!first) return;
    if (board) {
        const HomeBox& r = first->BoardScreen;
        // The first pass yields the rectangle wanted for the board. The board then frames itself
        // and reports the rectangle it really covers, and the second pass works from that one.
        board->SetHomeShowcaseView(platform::gfx::PixelRect{r.X, r.Y, r.Width, r.Height}, startupPending);
        // Cleared once a board has been framed, so later layouts do not ask for the startup form
        // again. Without a board it stays pending.
        startupPending = false;
        const auto framed = board->BoardScreenRect();
        in.BoardScreenRect = HomeBox{framed.X, framed.Y, framed.Width, framed.Height};
        first = HomeLayoutGeometry::Compute(in);
    }
    geometry = *first;
    const HomeLayoutGeometry& g = geometry;
    // Kept in members because SetState runs LayoutText without computing the geometry again.
    compactComposition = g.Compact;
    menuLeft = g.MenuLeft;
    menuRight = g.MenuRight;
    heroHeight = g.HeroHeight;
    targetHeight = g.TargetHeight;
    designWidth = g.DesignWidth;

    Node& d = *design.Get();
    d.SetLocalScale({g.Scale, g.Scale});
    // The boxes below are in design units on a drawing 720 high; the scale set above turns them
    // into canvas units.
    d.SetSizeDelta({g.DesignWidth, 720});
    d.SetAnchoredPosition({0, -g.BandTop});

    Place(primary->GetNode(), g.Primary);
    Place(playDisc->GetNode(), g.PrimaryDisc);
    Place(playGlyph->GetNode(), g.PlayGlyph);
    Place(divider->GetNode(), g.Divider);
    Place(*menuViewport.Get(), g.MenuViewport);
    Node& content = *menuContent.Get();
    content.SetSizeDelta({g.MenuContentWidth, g.MenuContentHeight});
    // Only x is reset. The y offset is the scroll position, and a new layout should not throw the
    // player back to the top of the menu.
    content.SetAnchoredPosition({0, content.AnchoredPosition().y});
    if (auto* scroll = menuScroll.Get()) {
        scroll->SetEnabled(g.MenuScrolls);
        scroll->Inertia = g.MenuScrolls;
        // A shorter menu may leave the old position past the end. The inner max keeps the upper
        // bound from falling below zero, as clamp requires ordered bounds.
        scroll->SetPosition(std::clamp(scroll->Position(), 0.0f, std::max(0.0f, scroll->MaxPosition())));
    }
    for (int i = 0; i < 4; ++i) {
        Place(modes[i]->GetNode(), g.ModeRows[i]);
        Place(modeRings[i]->GetNode(), g.ModeRing);
    }
    Place(quickStart->GetNode(), g.QuickStart);
    Place(learning->GetNode(), g.Lessons);
    Place(collection->GetNode(), g.Collection);
    Place(learningGlyph->GetNode(), g.BottomGlyph);
    Place(collectionGlyph->GetNode(), g.BottomGlyph);
    Place(settings->GetNode(), g.Settings);
    Place(profile->GetNode(), g.Profile);
    Place(profileDisc->GetNode(), g.ProfileDisc);
    if (auto* initial = profileInitial.Get()) Place(initial->GetNode(), g.ProfileInitial);
    Baseline(*playerName.Get(), g.PlayerName.X, g.PlayerName.Y + 22, g.PlayerName.Width, 44, true);
    Place(playerStatus->GetNode(), g.PlayerStatus);
    Retint();  // the account ink depends on the composition
    Place(showcase->GetNode(), g.Showcase);
    Place(wordmark->GetNode(), g.Wordmark);
    wordmark->SetAlignment(TextAlignH::Left, TextAlignV::Midline);
    Place(product->GetNode(), g.Product);
    product->SetAlignment(TextAlignH::Left, TextAlignV::Midline);
    Place(skinName->GetNode(), g.SkinName);
    skinName->SetAlignment(TextAlignH::Right, TextAlignV::Midline);
    // Comes after the boxes are placed, since LayoutText reads the widths of the lessons and
    // collection nodes.
    LayoutText();
    needsLayout = false;
}

void HomeScreenLayout::LayoutText() {
    // Before the first completed Layout there is no menu width to fit into, so a SetState arriving
    // that early just stores its texts.
    if (!initialized || menuRight <= menuLeft) return;
    const float W = menuRight - menuLeft;
    // The title and caption start 98 from the left, beside the play disc. A menu 400 wide leaves
    // them 302.
    const float aw = W - 98;
    if (auto* label = primary->Label()) {
        // Size and wrapping are reset before measuring. Otherwise the width would be that of the
        // size chosen last time, and a title once shrunk would be fitted from the wrong start.
        label->SetFontSize(27);
        label->SetWrap(false);
        label->SetFontSize(HomeLayoutGeometry::PrimaryFontSize(label->PreferredWidth(), aw));
        if (compactComposition) {
            label->SetWrap(true);
            label->SetAlignment(TextAlignH::Left, TextAlignV::Top);
        } else {
            Baseline(*label, 98, heroHeight / 2 - 10, aw, label->FontSize(), false);
        }
    }
    mainCaption->SetFontSize(21);
    // A first box, used to see whether the caption fits at 21. With a hero 160 high, the compact
    // one runs from 76 to 156 and the wide one from 84 to 160.
    HomeBox captionBox = compactComposition ? HomeBox{98, 76, aw, heroHeight - 80}
                                            : HomeBox{98, heroHeight / 2 + 4, aw, heroHeight / 2 - 4};
    Place(mainCaption->GetNode(), captionBox);
    // One step down and no second measurement: a caption still too tall at the smaller size keeps
    // that size.
    if (mainCaption->PreferredHeight(aw) > captionBox.Height)
        mainCaption->SetFontSize(compactComposition ? 19 : 18);
    if (compactComposition) {
        // The title and its caption read as one block, centred on the play disc: a one-line title
        // stands right over its caption rather than at the hero's top.
        auto* label = primary->Label();
        // The title is limited to 62 so that a long one leaves room for its caption; without a
        // label it takes no height.
        const float titleHeight = label ? std::min(62.0f, std::ceil(label->PreferredHeight(aw))) : 0;
        const float captionHeight = std::ceil(mainCaption->PreferredHeight(aw));
        // With a hero of 160, a title of 34 and a caption of 50, the block starts at (160 - 84) /
        // 2 = 38 and the caption at 72. The minimum of 10 keeps a tall block from starting above
        // the hero.
        const float top = std::max(10.0f, (heroHeight - titleHeight - captionHeight) / 2);
        if (label) UiElements::Box(label->GetNode(), 98, top, aw, std::max(titleHeight, 1.0f));
        const float captionTop = top + titleHeight;
        Place(mainCaption->GetNode(),
              HomeBox{98, captionTop, aw, std::max(captionHeight, heroHeight - 4 - captionTop)});
    }

    // The mode rows share one form: the label beside its detail, or (in a narrow menu, once any
    // row's pair would not fit beside each other) the label over its detail. Details keep to one
    // line, shrinking a little before they would wrap, and a label beside its detail shares its
    // baseline.
    bool stacked = false;
    // The compact condition sits in the loop head, so in the wide composition nothing is measured
    // and the rows stay side by side.
    for (int i = 0; i < 4 && compactComposition; ++i) {
        auto* label = modes[i]->Label();
        if (!label) continue;
        label->SetWrap(false);
        auto& detail = *details[i].Get();
        detail.SetWrap(false);
        // Automatic sizing is off while measuring, so the decision rests on details at their full
        // size of 20 and not on a size shrunk earlier.
        detail.SetAutoSize(false, 20, 20);
        // 60 covers the label's indent and the gap, 30 the right margin. In a menu 400 wide, a
        // label of 180 and a detail of 140 need 410, and that one row stacks all four.
        if (label->PreferredWidth() + 60 + detail.PreferredWidth() + 30 > W) stacked = true;
    }
    for (int i = 0; i < 4; ++i) {
        auto* label = modes[i]->Label();
        if (!label) continue;
        label->SetWrap(false);
        const float lw = label->PreferredWidth();
        auto& detail = *details[i].Get();
        detail.SetWrap(false);
        detail.SetAutoSize(true, 15, 20);
        if (stacked) {
            // Line boxes rather than letters centre the label here, so that every row's label and
            // detail stand on the same baselines whatever their letters reach down to.
            const float labelCentre = targetHeight / 2 - 10;
            Baseline(*label, 36, labelCentre, W - 36, label->FontSize(), false);
            label->SetAlignment(TextAlignH::Left, TextAlignV::Middle);
            // A provisional box: the detail needs a width before its lines can be measured, and it
            // keeps this place if either text is empty and has no lines.
            UiElements::Box(detail.GetNode(), 36, targetHeight / 2 + 6, W - 48, 30);
            detail.SetAlignment(TextAlignH::Left, TextAlignV::Top);
            const auto& own = label->Layout();
            const auto& other = detail.Layout();
            if (!own.Lines.empty() && !other.Lines.empty()) {
                // Puts the detail's baseline 23 below the label's. With a target of 64, a label
                // size of 24 and a line baseline of 20, that is 22 - 12 + 20 + 23 = 53; a detail
                // baseline of 16 then puts its box at 37.
                const float baseline = labelCentre - label->FontSize() / 2 + own.Lines.front().Baseline + 23;
                UiElements::Box(detail.GetNode(), 36, baseline - other.Lines.front().Baseline, W - 48, 30);
            }
        } else {
            // The label's letters are centred on the row, level with its ring.
            Baseline(*label, 36, targetHeight / 2, 270, label->FontSize(), false);
            const float dx = lw + 60;
            // The detail gets what the label leaves: a label of 150 in a menu of 400 starts it at
            // 210 with a width of 160. Next to a very long label it still gets 80.
            const float dw = std::max(80.0f, W - 30 - dx);
            UiElements::Box(detail.GetNode(), dx, 0, dw, targetHeight);
            detail.SetAlignment(TextAlignH::Right, TextAlignV::Top);
            const auto& own = label->Layout();
            const auto& other = detail.Layout();
            if (!own.Lines.empty() && !other.Lines.empty()) {
                // Both layouts measure down from their box's top; the label's box is centred on the row.
                const float baseline = targetHeight / 2 - label->FontSize() / 2 + own.Lines.front().Baseline;
                // Moves the box so that both first lines stand on one baseline. If the label's
                // lies at 40 in the row and the detail's 16 below its own top, the box starts at
                // 24.
                UiElements::Box(detail.GetNode(), dx, baseline - other.Lines.front().Baseline, dw,
                                targetHeight);
            }
        }
    }
    // The lessons and the collection are set at one size: the smaller of the sizes each fits at.
    float shared = 22;
    for (TextAction* action : {learning.Get(), collection.Get()}) {
        auto* label = action ? action->Label() : nullptr;
        if (!label) continue;
        // Back to the full size first, so that a size agreed on in an earlier compact layout does
        // not carry over.
        label->SetFontSize(22);
        const float width = action->GetNode().SizeDelta().x;
        if (compactComposition) {
            // Narrow: two lines between words, and a smaller size before a word would break
            // ("Collec/tion").
            label->SetWrap(true);
            label->SetAutoSize(true, 14, 22);
            UiElements::Box(label->GetNode(), 38, 10, width - 38, targetHeight - 20);
            label->SetAlignment(TextAlignH::Left, TextAlignV::Middle);
            // A hidden link does not count, so in the first run the unseen lessons cannot make the
            // collection smaller.
            if (action->GetNode().ActiveSelf()) shared = std::min(shared, label->AppliedFontSize());
        } else {
            // Undoes the wrapping and automatic sizing that an earlier compact layout may have
            // left on the label.
            label->SetAutoSize(false, 22, 22);
            label->SetWrap(false);
            Baseline(*label, 38, targetHeight / 2 + 8, width - 38, label->FontSize(), false);
        }
    }
    // A second pass, because the common size is known only after both have been measured: fits of
    // 22 and 17 give 17 for both. Automatic sizing goes off so that neither moves away from it.
    if (compactComposition)
        for (TextAction* action : {learning.Get(), collection.Get()})
            if (auto* label = action ? action->Label() : nullptr) {
                label->SetAutoSize(false, shared, shared);
                label->SetFontSize(shared);
            }
}

// Compares the current sizes with those stored by the last Layout, so a rotation or a resized
// window is noticed without an event. Running late lets it gather the changes made earlier in the
// frame.
void HomeScreenLayout::OnLateUpdate(float) {
    if (!initialized) return;
    platform::ui2d::Canvas* canvas = GetCanvas();
    if (!canvas) return;
    const auto size = canvas->Size();
    HomeBox safe{};
    if (device) {
        const auto s = device->SafeArea();
        safe = {s.X, s.Y, s.Width, s.Height};
    }
    // The canvas size is a floating-point value, so a tiny tolerance keeps rounding noise from
    // causing a layout; the pixel sizes below are compared exactly.
    const bool sizeChanged = std::hypot(size.x - previousRootSize.x, size.y - previousRootSize.y) > 1e-5f;
    const bool screenChanged =
        canvas->ScreenWidth() != previousScreenWidth || canvas->ScreenHeight() != previousScreenHeight;
    const bool safeChanged = safe.X != previousSafeArea.X || safe.Y != previousSafeArea.Y ||
                             safe.Width != previousSafeArea.Width || safe.Height != previousSafeArea.Height;
    // The board frames its showcase in its camera's pixels, which follow the window when it is drawn.
    const platform::gfx::Camera* camera = board ? board->ViewCamera() : nullptr;
    // Without a board or a camera this is false, and the layout depends on the other conditions
    // alone.
    const bool cameraChanged = camera && (camera->PixelWidth() != previousCameraWidth ||
                                          camera->PixelHeight() != previousCameraHeight);
    if (needsLayout || sizeChanged || screenChanged || safeChanged || cameraChanged) Layout();
}

}  // namespace velmo
