/*
 * Runs the panel beside the board: names, clocks, pips, turn line, lesson texts, undo and the
 * finish puck. The constructor builds the widgets once on a drawing of fixed size, which
 * GameHudLayout scales to the canvas and mirrors for a left-hand panel. Refresh copies the state
 * of session and board into the widgets and records what it read; UpdateClocks compares against
 * that record and either refreshes again or updates only clocks and countdown. Taps reach the
 * session through UndoStep and Commit, which also stop a pending automatic finish.
 */
#include "game/game_hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/board_camera_framing.h"
#include "board/board_view.h"
#include "game/auto_turn_finish.h"
#include "game/reaction_banner.h"
#include "game/save_notice_banner.h"
#include "game/social_preferences.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "sessions/local_match_controller.h"
#include "sessions/match_session.h"
#include "sessions/match_view_data.h"
#include "sessions/online_match_controller.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/puck_button.h"
#include "ui/rendered_cosmetic_look.h"
#include "ui/safe_area.h"
#include "ui/shape_graphics.h"
#include "ui/sun_panel.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_fonts.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::TextAlignH;
using platform::TextAlignV;
using platform::ui2d::AlphaGroup;
using platform::ui2d::Handle;

namespace {

constexpr const char* MonoOpen = "<mspace=0.72em>";
constexpr const char* MonoClose = "</mspace>";

// Gives the characters one common advance, so that a running clock doesn't shift sideways as its
// digits change.
std::string Monospaced(const std::string& text) {
    return std::string(MonoOpen) + text + MonoClose;
}

void Place(platform::ui2d::Node& node, float x, float y, float width, float height) {
    UiElements::Box(node, x, y, width, height);
}

void Tint(LocalizedTextLabel& label, UiRole role, float opacity) {
    ThemeBinding::Bind(&label, role, opacity);
}

// A checker swatch as it shows on the panel: the checker's own colour, unless that colour is nearly
// the panel's (a blue checker on a blue panel left only the rim to be seen); then it is shaded away
// from the panel, darker if it is no lighter than the panel, else lighter, so that the filled disc
// reads as a checker and not as an empty ring.
UiColor SwatchOnPanel(const UiColor& checker, const UiPalette& palette) {
    // The panel runs from the wall colour to its end colour; the swatch must stand out from both.
    const auto luminance = [](const UiColor& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const auto distance = [](const UiColor& a, const UiColor& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    constexpr float Apart = 0.45f;  // summed over the three channels, 0..3
    const auto apart = [&](const UiColor& c) {
        // The nearer of the panel's two end colours decides, so a swatch must be clear of both.
        return std::min(distance(c, palette.Wall()), distance(c, palette[UiRole::WallEnd])) >= Apart;
    };
    if (apart(checker)) return checker;
    const UiColor black(0, 0, 0, 1), white(1, 1, 1, 1);
    const bool darker = luminance(checker) <= luminance(palette.Wall());
    // The nearer shade far enough from the panel, the checker's own side of it first.
    for (const UiColor& toward : {darker ? black : white, darker ? white : black})
        for (int step = 1; step <= 10; ++step) {
            // Moves a tenth of the way at each step. With both panel ends at (0.2, 0.4, 0.9) and a
            // checker of (0.2, 0.4, 0.8), step 2 towards black is 0.38 away and fails; step 3 is
            // 0.52 away and is taken.
            UiColor shaded = checker + (toward - checker) * (static_cast<float>(step) / 10);
            shaded.a = checker.a;
            if (apart(shaded)) return shaded;
        }
    // Reached only if none of the twenty shades is far enough from both ends; the checker then
    // keeps its own colour.
    return checker;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Layout

void GameHudLayout::Initialize(platform::ui2d::Node& root, SunPanel& panel, const BoardView* view) {
    full = Handle<platform::ui2d::Node>(&root);
    sun = Handle<SunPanel>(&panel);
    board = view;
    Layout(true);
}

float GameHudLayout::SafeInset(bool onLeft) const {
    // The insets are screen pixels, not canvas units, so callers scale them before use. Without a
    // board there is no inset.
    if (!board) return 0;
    return onLeft ? board->LeftSafeInsetPixels() : board->RightSafeInsetPixels();
}

void GameHudLayout::Layout(bool animateSun) {
    platform::ui2d::Node* root = full.Get();
    if (!root) return;
    platform::ui2d::Node& node = GetNode();
    const auto canvasRect = root->LocalRect();
    const glm::vec2 canvasSize(canvasRect.Width, canvasRect.Height);
    // The size, insets, side and child count stored here are what OnLateUpdate compares with to
    // decide whether a new layout is due.
    size = canvasSize;
    safe = {SafeInset(true), SafeInset(false)};
    left = GamePreferences::PanelLeft();
    childCount = node.ChildCount();

    // In a window narrower than 4:3 the column keeps the size it has at 4:3 and stands in the middle
    // of the height, so that the board beside it is not squeezed.
    const float column = velmo::board::SideColumnHeight(canvasSize.x, canvasSize.y);
    const float s = column / GameHud::DesignHeight;
    node.SetAnchors(left ? glm::vec2(0, 0.5f) : glm::vec2(1, 0.5f),
                    left ? glm::vec2(0, 0.5f) : glm::vec2(1, 0.5f));
    // The pivot is the drawing's right edge, and it sits on the canvas edge the panel belongs to.
    // On the left, the negative x scale below flips the drawing about that edge, so it extends
    // into the screen instead of out of it.
    node.SetPivot({1, 0.5f});
    node.SetSizeDelta({GameHud::DesignWidth, GameHud::DesignHeight});
    node.SetLocalScale({left ? -s : s, s});
    const platform::ui2d::Canvas* canvas = GetCanvas();
    // The lower bound of 1 keeps the division below valid when there is no canvas or it has no
    // width yet.
    const float screenWidth = canvas ? static_cast<float>(std::max(1, canvas->ScreenWidth())) : 1.0f;
    // Converts the inset from pixels to canvas units: 60 pixels on a screen 2560 wide with a
    // canvas 1280 wide are 30 units.
    const float c = (left ? safe.x : safe.y) * canvasSize.x / std::max(1.0f, screenWidth);
    node.SetAnchoredPosition({left ? c : -c, 0});

    for (int i = 0; i < node.ChildCount(); ++i) {
        platform::ui2d::Node& child = node.Child(i);
        const glm::vec2 scale = child.LocalScale();
        // Flips each child back, so that text and icons inside a mirrored drawing still read the
        // right way round. Taking the absolute value first makes repeated layouts give the same
        // result instead of flipping the child each time.
        child.SetLocalScale({left ? -std::abs(scale.x) : std::abs(scale.x), scale.y});
        // These two controls are found by the node names that Build gives them, so a renamed
        // button would lose its bias here.
        const bool undo = child.Name() == "Undo step";
        if (!undo && child.Name() != "Menu game") continue;
        if (auto* touch = child.GetComponent<TouchSurface>()) {
            // The undo button gets the full bias and the menu button a slight one. The sign
            // follows the side of the panel, because mirroring also swaps which side of the button
            // faces the screen edge.
            const float bias = undo ? 1.0f : 0.06f;
            touch->MinimumTargetBias = {left ? bias : -bias, 0};
            touch->RefreshPadding();
        }
    }

    if (SunPanel* panel = sun.Get()) {
        const float h = column;
        // The disc's centre lies outside the safe edge, in proportion to the column: for a column
        // 720 high it is 620 units beyond it, on whichever side the panel stands.
        const float centreX =
            left ? canvasRect.XMin() + c - 620.0f / 720.0f * h : canvasRect.XMax() - c + 620.0f / 720.0f * h;
        panel->SetGeometry({centreX, canvasRect.Y + canvasSize.y / 2}, 860.0f / 720.0f * h, animateSun);
    }
}

void GameHudLayout::PlaceSunExpanded() {
    platform::ui2d::Node* root = full.Get();
    SunPanel* panel = sun.Get();
    if (!root || !panel) return;
    const auto rect = root->LocalRect();
    const bool onLeft = GamePreferences::PanelLeft();
    // Where an expanded sheet's disc stands: sized, as the sheet is, for the side column's height.
    const float h = velmo::board::SideColumnHeight(rect.Width, rect.Height);
    const platform::ui2d::Canvas* canvas = GetCanvas();
    const float screenWidth = canvas ? static_cast<float>(std::max(1, canvas->ScreenWidth())) : 1.0f;
    const float c = SafeInset(onLeft) * rect.Width / std::max(1.0f, screenWidth);
    const float b = 420.0f / 720.0f * h;
    // Placed without animation, so a Layout(true) that follows starts its movement from here.
    // CollapseSun relies on that order.
    panel->SetGeometry({onLeft ? rect.XMin() + c - b : rect.XMax() - c + b, rect.Y + rect.Height / 2},
                       920.0f / 720.0f * h, false);
}

void GameHudLayout::OnLateUpdate(float) {
    platform::ui2d::Node* root = full.Get();
    if (!root) return;
    const auto rect = root->LocalRect();
    const glm::vec2 now(rect.Width, rect.Height);
    const glm::vec2 insets(SafeInset(true), SafeInset(false));
    // Child count is compared as well, because a child added after the last layout hasn't been
    // flipped back yet and would show mirrored in a left-hand panel.
    if (glm::length(now - size) > 1e-5f || insets != safe || GamePreferences::PanelLeft() != left ||
        GetNode().ChildCount() != childCount)
        Layout(false);
}

// ---------------------------------------------------------------------------------------------------
// Tables

const char* GameHud::PipWordKey(int value) {
    // The number 1 has a key of its own, apart from 21 or 31, which share the ending-one key.
    if (value == 1) return "play.pip_one";
    const int hundred = value % 100;
    // Tested before the last digit, since 11 to 14 take the "many" word although they end in 1 to
    // 4: 12 and 111 give "many", while 22 gives "few" and 121 "ending one".
    if (hundred >= 11 && hundred <= 14) return "play.pip_many";
    const int ten = value % 10;
    if (ten == 1) return "play.pip_ending_one";
    if (ten >= 2 && ten <= 4) return "play.pip_few";
    return "play.pip_many";
}

float GameHud::FittedTurnFontSize(float oneLineWidth, float size) {
    // Treats width as proportional to font size: a line twice as wide as the column gets half the
    // size, and one that fits keeps its own.
    return oneLineWidth > ColumnWidth ? size * ColumnWidth / oneLineWidth : size;
}

void GameHud::FitTurnLine(float size) {
    LocalizedTextLabel& line = *actor.Get();
    // The full size is set first because the width is measured at the current size; measuring at a
    // size left by an earlier fit would give the wrong ratio. The label must already hold its
    // final text.
    line.SetFontSize(size);
    line.SetFontSize(FittedTurnFontSize(line.PreferredWidth(), size));
}

GameHud::LessonStack GameHud::StackLesson(float ha, float hg, float hh, float hf) {
    LessonStack stack;
    const float sum = ha + hg + hh + hf;
    // The stack has 362 units, from 172 to 534, and 18 is three gaps of 6. Heights adding up to
    // 344 still get the wide gaps; anything above that gets gaps of 2.
    stack.Gap = sum + 18 > 362 ? 2.0f : 6.0f;
    // The top stays at 172 until the stack would pass 534, then moves up. With heights 30, 44, 42
    // and 0 the parts start at 172, 208, 258 and 306; with a sum of 370 the top becomes 158.
    stack.Top = std::min(172.0f, 534.0f - sum - 3 * stack.Gap);
    stack.GoalTop = stack.Top + ha + stack.Gap;
    stack.HintTop = stack.GoalTop + hg + stack.Gap;
    stack.FeedbackTop = stack.HintTop + hh + stack.Gap;
    return stack;
}

GameHud::PipBoxes GameHud::PipPlacement(int value, float x, float baseline, bool left) {
    // A left-hand panel ignores the given x and measures 16 units from the outer edge instead; the
    // result is turned into drawing coordinates below.
    if (left) x = 16;
    const int digits = static_cast<int>(std::to_string(value).size());
    PipBoxes boxes;
    boxes.Top = baseline - 10;
    boxes.NumberX = x;
    // Digits of size 22 spaced at 0.72 em take 15.84 units each, so 16 a digit plus a gap of 12
    // clears the number. For 167 at x = 1064 the word starts at 1124.
    boxes.WordX = x + 16.0f * digits + 12;
    if (left) {
        // In a mirrored drawing a box's right edge becomes its left edge on screen, so the box
        // width is subtracted too. The 72 and 104 must match the widths that Pips passes to Place,
        // or number and word drift apart.
        boxes.NumberX = DesignWidth - boxes.NumberX - 72;
        boxes.WordX = DesignWidth - boxes.WordX - 104;
    }
    return boxes;
}

float GameHud::SecondaryTextOpacity(float opacity) {
    // Three skins override the requested opacity: 0.66 becomes 0.91 on Prism and Obsidian and 1 on
    // HighContrast, while other skins use it as given.
    switch (UiTheme::CurrentSkin()) {
        case BoardSkin::Prism:
        case BoardSkin::Obsidian:
            return 0.91f;
        case BoardSkin::HighContrast:
            return 1.0f;
        default:
            return opacity;
    }
}

// ---------------------------------------------------------------------------------------------------
// Construction

GameHud::GameHud(Node& fullCanvas, BoardView& view, IMatchSession& match, Action menuAction, Action result,
                 AutoTurnFinish* automatic, Action reactionsAction)
    : board(&view),
      game(&match),
      autoFinish(automatic),
      menu(std::move(menuAction)),
      finished(std::move(result)),
      reactions(std::move(reactionsAction)) {
    full = Handle<Node>(&fullCanvas);
    // Settled before Build, which creates the reaction entry and banners only when this is set;
    // Refresh uses the same flag.
    hasReactionAction = static_cast<bool>(reactions);

    Node& matchControls = UiElements::Rect("Match controls", fullCanvas);
    UiElements::Stretch(matchControls);
    controls = Handle<Node>(&matchControls);
    // One alpha group over all the controls lets SetPanelOpen hide and disable them together.
    group = Handle<AlphaGroup>(&matchControls.AddComponent<AlphaGroup>());

    SunPanel& panel = SunPanel::Create(matchControls);
    panel.GetNode().SetName("Sun");
    sun = Handle<SunPanel>(&panel);
    {
        const auto rect = fullCanvas.LocalRect();
        const float h = velmo::board::SideColumnHeight(rect.Width, rect.Height);
        const float inset =
            view.RightSafeInsetPixels() * rect.Width /
            std::max(1.0f,
                     static_cast<float>(fullCanvas.GetCanvas() ? fullCanvas.GetCanvas()->ScreenWidth() : 1));
        // Starts the disc further out than its resting place: 860 units beyond the edge for a
        // column 720 high, where Layout puts it at 620.
        panel.SetGeometry({rect.XMax() - inset + 860.0f / 720.0f * h, rect.Y + rect.Height / 2},
                          860.0f / 720.0f * h, false);
    }

    Node& drawing = UiElements::Rect("Game HUD drawing", matchControls);
    design = Handle<Node>(&drawing);
    GameHudLayout& hudLayout = drawing.AddComponent<GameHudLayout>();
    layout = Handle<GameHudLayout>(&hudLayout);
    // Runs a first layout while the drawing is still empty. It sets the drawing's scale and the
    // disc, but the children come later, which is why the constructor lays out again at its end.
    hudLayout.Initialize(fullCanvas, panel, board);

    Build();

    // The handlers capture this object, so Dispose has to remove each of them before it goes away.
    rejectedSubscription =
        game->MoveRejected().Subscribe([this](const MoveRejectionNotice& notice) { Rejected(notice); });
    socialSubscription = SocialPreferences::Changed().Subscribe([this] { Refresh(); });
    // Null for a match of another kind; lesson goals and save notices are then not subscribed to.
    localSession = dynamic_cast<LocalMatchController*>(game);
    if (localSession)
        goalSubscription = localSession->LessonGoalRejected().Subscribe([this] { GoalRejected(); });
    if (localSession) {
        // The save notice lies over the whole screen, inside its safe area, like the banners.
        Node& layer = UiElements::Rect("Save announcements", *controls.Get());
        UiElements::Stretch(layer);
        if (const platform::IDevice* device = UiFactory::Device())
            layer.AddComponent<SafeArea>(*device).Refresh();
        saveNotice = Handle<SaveNoticeBanner>(&SaveNoticeBanner::Create(layer));
        saveNoticeSubscription = localSession->SaveNoticeRaised().Subscribe([this] { ShowSaveNotice(); });
        ShowSaveNotice();  // one raised while no game screen was there to show it
    }
    Refresh();
    // Build has added the children since the first layout, and they need their flip and touch bias
    // now rather than at the next late update.
    hudLayout.Layout(false);
}

GameHud::~GameHud() {
    Dispose();
}

void GameHud::Dispose() {
    // Makes a second call harmless. Once Dispose has run, the destructor no longer touches the
    // session, so the session may be gone by then.
    if (disposed) return;
    disposed = true;
    if (game) game->MoveRejected().Unsubscribe(rejectedSubscription);
    SocialPreferences::Changed().Unsubscribe(socialSubscription);
    if (localSession) localSession->LessonGoalRejected().Unsubscribe(goalSubscription);
    if (localSession) localSession->SaveNoticeRaised().Unsubscribe(saveNoticeSubscription);
}

void GameHud::ShowSaveNotice() {
    SaveNoticeBanner* banner = saveNotice.Get();
    if (disposed || !banner || !localSession) return;
    // The test also covers the direct call from the constructor, when no notice may be waiting.
    if (const auto notice = localSession->TakeSaveNotice()) banner->Show(notice->Problem);
}

LocalizedTextLabel& GameHud::Label(const std::string& name, float x, float baseline, float width, float size,
                                   int weight, bool heading) {
    LocalizedTextLabel& label =
        UiElements::Label(*design.Get(), name, UiText(), size, UiRole::OnWall, weight, heading, false);
    // The text is centred on the given y, because the box is as tall as the font size and starts
    // half of that above it: size 24 at 137 fills 125 to 149.
    Place(label.GetNode(), x, baseline - size / 2, width, size);
    label.SetAlignment(TextAlignH::Left, TextAlignV::Midline);
    return label;
}

void GameHud::Build() {
    Node& d = *design.Get();

    IconButton& menuControl = IconButton::Create(
        d, GlyphKind::Menu,
        [this] {
            // The action is optional; without one the button does nothing.
            if (menu) menu();
        },
        UiRole::OnWall, false);
    menuControl.GetNode().SetName("Menu game");
    Place(menuControl.GetNode(), 1220, 32, 28, 28);
    menuButton = Handle<IconButton>(&menuControl);

    if (hasReactionAction) {
        PrimaryCapsule& entry = PrimaryCapsule::Create(
            d, L::T("social.reactions"),
            [this] {
                if (reactions) reactions();
            },
            GlyphKind::Chat, 18);
        entry.GetNode().SetName("Match reactions entry");
        Place(entry.GetNode(), 1054, 52, 142, 44);
        // Light on the wall: the capsule in the wall's ink, glyph and label in the wall's colour.
        if (Node* visual = entry.Visual()) {
            // The capsule's parts are found by node name, and a part that isn't found simply keeps
            // its default look.
            if (Node* shape = visual->FindChild("Capsule"))
                if (auto* capsule = shape->GetComponent<Capsule>()) {
                    capsule->Bind(UiRole::OnWall, 1);
                    capsule->Refresh();
                }
            if (Node* mark = visual->FindChild("Glyph")) {
                mark->SetAnchoredPosition({22, 0});
                mark->SetSizeDelta({24, 24});
                if (auto* glyph = mark->GetComponent<Glyph>()) {
                    glyph->Bind(UiRole::Wall, 1);
                    glyph->Refresh();
                }
            }
        }
        if (LocalizedTextLabel* text = entry.Label()) {
            text->SetAutoSize(true, 16, 18);
            // Leaves 40 units free on the left, where the glyph stands, and 10 on the right.
            text->GetNode().SetOffsetMin({40, 0});
            text->GetNode().SetOffsetMax({-10, 0});
            Tint(*text, UiRole::Wall, 1);
        }
        reactionEntry = Handle<PrimaryCapsule>(&entry);

        // The banners lie over the whole screen, inside its safe area.
        Node& layer = UiElements::Rect("Reaction announcements", *controls.Get());
        UiElements::Stretch(layer);
        if (const platform::IDevice* device = UiFactory::Device())
            layer.AddComponent<SafeArea>(*device).Refresh();
        // Kept as a handle because the layer moves: ShowReactionsBesidePicker puts it under the
        // picker and SetPanelOpen brings it back.
        reactionLayer = Handle<Node>(&layer);
        ownReaction = Handle<ReactionBanner>(&ReactionBanner::Create(layer, true));
        opponentReaction = Handle<ReactionBanner>(&ReactionBanner::Create(layer, false));
    }

    auto swatch = [&](const std::string& name, float cx, float cy, Handle<Disc>& disc, Handle<Ring>& rim) {
        Disc& piece = UiElements::Shape<Disc>(d, name, UiRole::OnWall);
        // The given point is the swatch's centre and the disc is 26 across, hence the 13. The
        // opponent's (1100, 128) gives the box at (1087, 115) that Refresh uses again outside
        // lessons.
        Place(piece.GetNode(), cx - 13, cy - 13, 26, 26);
        Ring& ring = UiElements::Shape<Ring>(d, "Checker rim", UiRole::OnWall);
        ring.Thickness = 2.5f;
        Place(ring.GetNode(), cx - 13, cy - 13, 26, 26);
        disc = Handle<Disc>(&piece);
        rim = Handle<Ring>(&ring);
    };

    swatch("Opponent checker", 1100, 128, opponentPiece, opponentRim);
    LocalizedTextLabel& opponentName = Label("Opponent name", 1124, 137, 140, 24, 600, false);
    // Replaces the box made by Label with one 44 high; Refresh moves this same box up during
    // lessons.
    Place(opponentName.GetNode(), 1124, 125, 140, 44);
    opponentName.SetOverflow(platform::TextOverflow::Ellipsis);
    // Names come from the session, so any markup characters in them are shown as plain text.
    opponentName.SetRichText(false);
    opponentLabel = Handle<LocalizedTextLabel>(&opponentName);
    opponentPips = Handle<LocalizedTextLabel>(&Label("Opponent pips", 1086, 171, 72, 22, 600, true));
    opponentPipWord =
        Handle<LocalizedTextLabel>(&Label("Opponent pips unit", 1086, 171, 104, 20, 400, false));
    LocalizedTextLabel& opponentTime = Label("Opponent clock", 1180, 211, 80, 22, 600, true);
    // Right alignment keeps the clock's end fixed at x = 1260 when its text gets longer or
    // shorter.
    opponentTime.SetAlignment(TextAlignH::Right, TextAlignV::Midline);
    opponentClock = Handle<LocalizedTextLabel>(&opponentTime);

    actor = Handle<LocalizedTextLabel>(&Label("Turn state", 1064, 322, 204, 25, 600, true));
    LocalizedTextLabel& instruction = Label("Turn instruction", 1064, 356, 200, 21, 400, false);
    instruction.SetWrap(true);
    instruction.SetAlignment(TextAlignH::Left, TextAlignV::Top);
    Place(instruction.GetNode(), 1064, 336, 200, 80);
    Tint(instruction, UiRole::OnWall, SecondaryTextOpacity(0.72f));
    hint = Handle<LocalizedTextLabel>(&instruction);

    swatch("Your checker", 1078, 450, ownPiece, ownRim);
    LocalizedTextLabel& ownName = Label("Your name", 1102, 459, 160, 24, 600, false);
    Place(ownName.GetNode(), 1102, 447, 160, 44);
    ownName.SetOverflow(platform::TextOverflow::Ellipsis);
    ownName.SetRichText(false);
    ownLabel = Handle<LocalizedTextLabel>(&ownName);
    ownPips = Handle<LocalizedTextLabel>(&Label("Your pips", 1064, 493, 72, 22, 600, true));
    ownPipWord = Handle<LocalizedTextLabel>(&Label("Your pips unit", 1064, 493, 104, 20, 400, false));
    LocalizedTextLabel& ownTime = Label("Your clock", 1180, 532, 80, 22, 600, true);
    ownTime.SetAlignment(TextAlignH::Right, TextAlignV::Midline);
    ownClock = Handle<LocalizedTextLabel>(&ownTime);

    IconButton& undoControl = IconButton::Create(
        d, GlyphKind::Undo, [this] { UndoStep(false); }, UiRole::OnWall, true);
    undoControl.GetNode().SetName("Undo step");
    Place(undoControl.GetNode(), 1076, 546, 56, 56);
    if (TouchSurface* touch = undoControl.Touch()) {
        // The value for a right-hand panel; GameHudLayout sets it again with the sign for the side
        // in use.
        touch->MinimumTargetBias = {-1, 0};
        touch->RefreshPadding();
    }
    // A long press takes back the whole draft, a tap only one step.
    undoControl.LongPressed.Subscribe([this] { UndoStep(true); });
    undo = Handle<IconButton>(&undoControl);

    PuckButton& puck = PuckButton::Create(d, [this] { Commit(); });
    puck.GetNode().SetName("Finish turn");
    Place(puck.GetNode(), 1132, 574, 120, 120);
    confirm = Handle<PuckButton>(&puck);

    TextAction& hintAction = TextAction::Create(
        d, L::T("training.hint"), [this] { ToggleLessonHint(); }, UiRole::OnWall, 24);
    hintAction.GetNode().SetName("Lesson hint");
    Place(hintAction.GetNode(), 1064, 385, 192, 42);
    // Stays hidden until Refresh finds a lesson running.
    hintAction.GetNode().SetActive(false);
    lessonHint = Handle<TextAction>(&hintAction);

    auto lessonText = [&](const std::string& name, float baseline) -> LocalizedTextLabel& {
        LocalizedTextLabel& label = Label(name, 1064, baseline, 204, 19, 400, false);
        label.SetWrap(true);
        label.SetAlignment(TextAlignH::Left, TextAlignV::Top);
        // Lesson texts are shown literally, without reading markup in them.
        label.SetRichText(false);
        label.GetNode().SetActive(false);
        return label;
    };
    lessonGoalText = Handle<LocalizedTextLabel>(&lessonText("Lesson goal", 204));
    lessonFeedback = Handle<LocalizedTextLabel>(&lessonText("Lesson feedback", 364));
}

SunPanel* GameHud::Sun() const {
    return sun.Get();
}

void GameHud::CollapseSun() {
    SunPanel* panel = sun.Get();
    if (!panel) return;
    // The disc jumps to its expanded place and moves back from there to where the HUD's own layout
    // puts it: sized for the side column and beside the safe inset, as the HUD lays itself out.
    if (GameHudLayout* own = layout.Get()) {
        own->PlaceSunExpanded();
        own->Layout(true);
    } else {
        // Without a layout the panel uses its own two modes: expanded at once, then collapsed with
        // animation.
        panel->SetMode(true, false);
        panel->SetMode(false, true);
    }
}
GameHud::Node* GameHud::Controls() const {
    return controls.Get();
}
GameHud::Node* GameHud::Design() const {
    return design.Get();
}

// ---------------------------------------------------------------------------------------------------
// Panel, lessons

void GameHud::SetPanelOpen(bool open) {
    AlphaGroup* alpha = group.Get();
    // Opening or closing the reactions panel has no effect once the controls are gone.
    if (!controls || !alpha) return;
    // The banners come back from beside the reactions panel.
    if (!open)
        if (Node* layer = reactionLayer.Get(); layer && layer->Parent() != controls.Get()) {
            layer->SetParent(*controls.Get());
            for (ReactionBanner* banner : {ownReaction.Get(), opponentReaction.Get()})
                if (banner) banner->FitBeside(nullptr);
        }
    // The controls are only made invisible and inert. They stay in the tree and keep being
    // refreshed, so they are up to date when the panel closes.
    alpha->Alpha = open ? 0.0f : 1.0f;
    alpha->Interactable = !open;
    alpha->BlocksTouches = !open;
    controls->InvalidateLayout();
}

// Starts the lesson with its hint closed and no introduction. SetLessonIntro therefore has to come
// after this call, or its end time is wiped.
void GameHud::SetLesson(UiText goal, UiText help, Action hintAction) {
    lessonGoal = std::move(goal);
    lessonHelp = std::move(help);
    lessonAction = std::move(hintAction);
    lessonHintVisible = false;
    lessonIntroUntil = 0;
    Refresh();
}

void GameHud::SetLessonIntro(float seconds) {
    // A negative duration counts as 0, which ends the introduction at once.
    lessonIntroUntil = Now() + std::max(0.0f, seconds);
    Refresh();
}

void GameHud::SetLessonGuidance(LessonGuidance guidance) {
    // A different prefix length means the draft has moved on or back, so an open hint is closed
    // and the guidance for the new position shows in its place. The comparison must come before
    // the assignment below.
    if (guidance.PrefixLength() != lessonGuidance.PrefixLength()) lessonHintVisible = false;
    lessonGuidance = guidance;
    Refresh();
}

void GameHud::ShowReaction(const std::optional<std::string>& id, bool own) {
    ReactionBanner* banner = own ? ownReaction.Get() : opponentReaction.Get();
    if (!banner) return;
    // A missing id, a finished match or reactions switched off hides the banner, even one that is
    // already showing.
    if (id && !game->IsFinished() && SocialPreferences::ReactionsEnabled())
        banner->Show(*id, own ? L::T("common.you") : L::Raw(game->OpponentLabel()));
    else
        banner->Hide();
    DemandRendering::RequestFullRate(0.2f);
}

void GameHud::ShowReactionsBesidePicker(Node& picker, Node* frame) {
    Node* layer = reactionLayer.Get();
    if (!layer) return;
    // A layer left under the controls would disappear with them when SetPanelOpen(true) sets their
    // alpha to 0.
    layer->SetParent(picker);
    layer->SetAsLastSibling();
    for (ReactionBanner* banner : {ownReaction.Get(), opponentReaction.Get()})
        if (banner) banner->FitBeside(frame);
}

double GameHud::Now() const {
    const platform::ui2d::Canvas* canvas = full ? full->GetCanvas() : nullptr;
    const platform::IClock* clock = canvas ? canvas->Clock() : nullptr;
    // Without a clock time reads 0, and the initial end time of 0 then leaves the introduction
    // off.
    return clock ? clock->RealtimeSinceStartup() : 0;
}

bool GameHud::IntroShowing() const {
    // The introduction ends by time alone, with no event, so UpdateClocks watches this value to
    // trigger the refresh.
    return LessonMode() && Now() < lessonIntroUntil;
}

bool GameHud::Busy() const {
    return board && board->IsAnimating();
}

void GameHud::Update(IMatchSession*) {
    Refresh();
}

// ---------------------------------------------------------------------------------------------------
// Refresh

void GameHud::SetTurnText(const UiText& text, float size, bool wrap) {
    LocalizedTextLabel& line = *actor.Get();
    line.SetWrap(wrap);
    // Wrapped text starts at the top because RefreshLesson fits the box to its measured height; a
    // single line is centred in its fixed box.
    line.SetAlignment(TextAlignH::Left, wrap ? TextAlignV::Top : TextAlignV::Midline);
    line.SetFontSize(size);
    L::Set(line, text);
}

void GameHud::Refresh() {
    if (disposed || !design) return;
    const BoardSnapshotPtr model = game->Snapshot();
    // Without a snapshot the widgets keep what they last showed.
    if (!model) return;
    refreshed = true;
    // The board may still be presenting an earlier position than the session holds. Its own
    // snapshot is preferred, with the session's as the fallback.
    const BoardSnapshotPtr visible = board->CurrentSnapshot() ? board->CurrentSnapshot() : model;
    const bool busy = Busy();
    auto* online = dynamic_cast<OnlineMatchController*>(game);
    // A negative index from an online match counts as player 0; other matches also use 0 as the
    // own side.
    const int own = online ? std::max(0, online->OwnPlayerIndex()) : 0;
    const int presented = board->PresentedPlayer();
    // During an animation the turn line names the player whose move is being shown, as the session
    // may already have passed the turn on.
    const int player = busy && presented >= 0 ? presented : game->CurrentPlayerIndex();
    observedModel = model;
    // Stored as the board returned it, null included, and not with the fallback used above,
    // because UpdateClocks compares it with the same call.
    observedVisible = board->CurrentSnapshot();
    observedBusy = busy;
    observedOpening = board->OpeningResultVisible();
    observedPhase = board->PlaybackPhase();
    observedPlayer = presented;
    observedLanguage = GameLocale::Language();
    observedSkin = UiTheme::CurrentSkin();
    observedLook = board->CurrentLook();
    observedLessonIntro = IntroShowing();
    const bool lesson = LessonMode();
    const bool intro = observedLessonIntro;
    const bool ended = game->IsFinished();

    // 2. Colours and names.
    Tint(*hint.Get(), UiRole::OnWall, SecondaryTextOpacity(0.72f));
    L::Set(*ownLabel.Get(), L::Raw(game->OwnLabel()));
    L::Set(*opponentLabel.Get(), L::Raw(game->OpponentLabel()));

    // 3. Swatches in the board's checker colours.
    {
        const std::shared_ptr<const CosmeticLook> look = board->CurrentLook();
        // A board without a look takes the default one, so the swatches still get colours.
        const RenderedCosmeticLook rendered = (look ? *look : CosmeticLook::Default()).ResolveForRendering();
        const UiColor light = rendered.Checkers().Light.Base;
        const UiColor dark = rendered.Checkers().Dark.Base;
        // Player 1 has the dark checkers, so an online player with index 1 sees dark as their own
        // colour.
        const UiColor ownColor = own == 1 ? dark : light;
        const UiColor opponentColor = own == 1 ? light : dark;
        // The colour is captured by value since the binding outlives this call; the shading is
        // worked out again from whichever palette is passed in.
        ownPiece->Bind([ownColor](const UiPalette& palette) { return SwatchOnPanel(ownColor, palette); });
        opponentPiece->Bind(
            [opponentColor](const UiPalette& palette) { return SwatchOnPanel(opponentColor, palette); });
        ownPiece->Refresh();
        opponentPiece->Refresh();
        opponentRim->GetNode().SetActive(true);
        // A light own checker goes without a rim except on Prism; a dark one has it outside
        // lessons.
        ownRim->GetNode().SetActive(!lesson && (own == 1 || UiTheme::CurrentSkin() == BoardSkin::Prism));
    }

    // 4. Lesson mode moves the opponent's row up and hides the own row.
    const float opponentTop = lesson ? 87.0f : 115.0f;
    // The lesson position is 28 units higher for swatch and rim (115 to 87) and for the name (125
    // to 97), so the row keeps its shape.
    Place(opponentPiece->GetNode(), 1087, opponentTop, 26, 26);
    Place(opponentRim->GetNode(), 1087, opponentTop, 26, 26);
    Place(opponentLabel->GetNode(), 1124, lesson ? 97.0f : 125.0f, 140, 44);
    ownPiece->GetNode().SetActive(!lesson);
    ownLabel->GetNode().SetActive(!lesson);
    ownClock->GetNode().SetActive(!lesson);
    opponentClock->GetNode().SetActive(!lesson);
    const bool pips = !lesson && GamePreferences::ShowPips();
    for (auto* label : {ownPips.Get(), ownPipWord.Get(), opponentPips.Get(), opponentPipWord.Get()})
        label->GetNode().SetActive(pips);

    // 5. Pips.
    {
        // Pips come from the snapshot the board gives for counting, if there is one, else from the
        // position shown, so the numbers keep step with the checkers on screen.
        const BoardSnapshotPtr counted = board->PipCountSnapshot() ? board->PipCountSnapshot() : visible;
        Pips(*ownPips.Get(), *ownPipWord.Get(), MatchViewData::PipCount(counted.get(), own), 1064, 493);
        Pips(*opponentPips.Get(), *opponentPipWord.Get(), MatchViewData::PipCount(counted.get(), 1 - own),
             1086, 171);
    }

    // 6. Reactions: gone after the end; the entry follows the switch, and switching off hides both
    // banners.
    if (hasReactionAction) {
        const bool enabled = SocialPreferences::ReactionsEnabled();
        if (reactionEntry) reactionEntry->GetNode().SetActive(!ended && enabled);
        if (ended || !enabled)
            for (ReactionBanner* banner : {ownReaction.Get(), opponentReaction.Get()})
                if (banner) banner->Hide();
    }

    // 7. Whether the side to move has no move.
    const BoardPlaybackPhase phase = board->PlaybackPhase();
    bool noMove;
    if (busy || phase == BoardPlaybackPhase::Pass || ended) {
        // While the board plays, only its phase counts: the session's dice may already belong to a
        // later moment than the one shown.
        noMove = phase == BoardPlaybackPhase::Pass;
    } else {
        // The test for empty dice is needed because all_of is true for an empty range, which would
        // announce a pass before any roll.
        noMove = !model->DieStates.empty() &&
                 std::all_of(model->DieStates.begin(), model->DieStates.end(),
                             [](BoardDieState s) { return s == BoardDieState::Blocked; });
    }

    // 8. The turn line.
    const bool shared = localSession && localSession->Hotseat() && !localSession->IsLesson();
    auto sideKey = [&]() -> const char* {
        // Two people sharing one device are told apart by checker colour, since "your turn" would
        // fit both.
        if (shared) return player == 0 ? "play.light_turn" : "play.dark_turn";
        return player == own ? "hud.your_turn" : "online.opponent_turn";
    };
    const bool canConfirm = game->CanConfirm();
    // The first match wins. A blocked roll says "no move" even when the turn can be confirmed, and
    // the opening roll is named only while its animation runs.
    if (ended)
        turnKey = "play.game_over";
    else if (busy && phase == BoardPlaybackPhase::Opening)
        turnKey = "play.opening_roll";
    else if (noMove)
        turnKey = "play.no_move";
    else if (canConfirm)
        turnKey = "play.turn_ready";
    else
        turnKey = sideKey();

    // 9. Boxes and fitting.
    Place(actor->GetNode(), 1064, 309.5f, 204, 25);
    // Position and size are restored on each refresh because step 11 may have left the attention
    // layout behind.
    Place(hint->GetNode(), 1064, 336, 200, 80);
    hint->SetFontSize(21);
    SetTurnText(L::T(turnKey), 25, false);
    // Comes after SetTurnText, since the fit measures the text the label holds.
    FitTurnLine(25);

    // 10. The instruction.
    if (ended)
        instructionKey.clear();
    else if (noMove)
        instructionKey = "play.pass_pending";
    else if (canConfirm)
        instructionKey = "play.finish_hint";
    else if (busy)
        instructionKey = "play.speed_up_hint";
    else if (!shared && player != own)
        instructionKey.clear();
    else
        instructionKey = model->SelectedPoint < 0 ? "play.checker_hint" : "play.destination_hint";
    // An empty key clears the line. That happens after the end and during the opponent's turn in a
    // match not shared on one device, unless an earlier case applies.
    L::Set(*hint.Get(), instructionKey.empty() ? UiText() : L::T(instructionKey));

    // 11. An online match that needs the player's attention says so in both lines.
    if (online && online->NeedsAttention()) {
        // Both lines move up by about 30 units, and the text below gets a box 112 high instead of
        // 80 at a smaller size, which leaves room for a longer message.
        Place(actor->GetNode(), 1064, 277.5f, 204, 25);
        // Measured once it holds its own text: the turn text's fit says nothing of this one's width.
        L::Set(*actor.Get(), L::Raw(online->AttentionTitle()));
        FitTurnLine(22);
        Place(hint->GetNode(), 1064, 306, 200, 112);
        hint->SetFontSize(19);
        L::Set(*hint.Get(), L::Raw(online->AttentionText()));
    }

    // 12. The lesson layer.
    hint->GetNode().SetActive(!lesson);
    if (lesson) {
        lessonGoalText->GetNode().SetActive(!intro);
        lessonFeedback->GetNode().SetActive(!intro && !ended);
        lessonHint->GetNode().SetActive(!ended);
        // Comes after the turn line steps because it replaces that line's text and box with the
        // lesson's own.
        RefreshLesson(ended);
    } else {
        lessonHint->GetNode().SetActive(false);
        lessonGoalText->GetNode().SetActive(false);
        lessonFeedback->GetNode().SetActive(false);
    }

    // 13. Undo.
    const bool undoable = !busy && game->CanUndo();
    // Taking back is blocked during an animation, as UndoStep ignores it then as well.
    undo->SetInteractable(undoable);
    if (platform::ui2d::Node* visual = undo->Visual()) {
        std::vector<UiGraphic*> graphics;
        visual->GetComponentsInChildren(graphics, true);
        for (UiGraphic* graphic : graphics) {
            graphic->SetSurfaceRole(UiRole::Wall);
            // An unavailable undo is dimmed to 0.38 instead of hidden, so the puck beside it
            // doesn't stand alone.
            graphic->BindOver(UiRole::OnWall, undoable ? 1.0f : 0.38f);
            graphic->Refresh();
        }
    }

    // 14-15. The puck, the clocks, the countdown.
    ApplyPuckState();
    RefreshClocks();
    // Forced and placed after ApplyPuckState, which has just replaced any countdown on the puck;
    // an unforced call could find the same step as before and leave it missing.
    RefreshAuto(true);
}

void GameHud::ApplyPuckState() {
    if (!confirm) return;
    // A drafted turn may be finished while its last checker still lands (Commit lands it at once).
    if (Busy())
        confirm->SetState(game->CanConfirm() ? PuckState::Ready : PuckState::Unavailable);
    else if (game->CanConfirm() || game->IsFinished())
        confirm->SetState(PuckState::Ready);
    else
        confirm->SetState(PuckState::Unavailable);
}

void GameHud::Pips(LocalizedTextLabel& number, LocalizedTextLabel& word, int value, float x, float baseline) {
    const PipBoxes boxes = PipPlacement(value, x, baseline, GamePreferences::PanelLeft());
    // Plain digits need no translation, so they bypass the localised text that the word beside
    // them uses.
    number.SetOwnText(Monospaced(std::to_string(value)));
    Place(number.GetNode(), boxes.NumberX, boxes.Top, 72, 22);
    L::Set(word, L::T(PipWordKey(value)));
    Place(word.GetNode(), boxes.WordX, boxes.Top, 104, 20);
    Tint(word, UiRole::OnWall, SecondaryTextOpacity(0.66f));
}

void GameHud::RefreshLesson(bool ended) {
    // The end of the lesson outranks the introduction, and the introduction outranks the goal
    // heading.
    const char* key = ended ? "training.completed" : IntroShowing() ? "play.lesson" : "play.goal";
    turnKey = key;
    SetTurnText(L::T(key), 25, true);
    L::Set(*lessonGoalText.Get(), lessonGoal);

    // An open hint hides the guidance. Otherwise a draft that must be undone comes first, then one
    // that can be finished, then one on the right way; before the first step the text stays empty.
    UiText feedback;
    if (lessonHintVisible)
        feedback = lessonHelp;
    else if (lessonGuidance.NeedsUndo())
        feedback = L::T("play.lesson_wrong_goal");
    else if (lessonGuidance.CanFinish())
        feedback = L::T("play.lesson_finish");
    else if (lessonGuidance.PrefixLength() > 0)
        feedback = L::T("play.lesson_continue");
    L::Set(*lessonFeedback.Get(), feedback);

    // Heights are measured after the texts are set and rounded up, so that a fraction of a unit
    // doesn't cut off the last line. The goal gets at least 44 units, even for a single line.
    const float ha = std::ceil(actor->PreferredHeight(ColumnWidth));
    const float hg = std::max(44.0f, std::ceil(lessonGoalText->PreferredHeight(ColumnWidth)));
    const float hh = ended ? 0.0f : 42.0f;
    // The resolved text is tested, so a feedback that comes out empty takes no height in the
    // stack.
    const float hf =
        ended || feedback.Resolve().empty() ? 0.0f : std::ceil(lessonFeedback->PreferredHeight(ColumnWidth));
    const LessonStack stack = StackLesson(ha, hg, hh, hf);
    Place(actor->GetNode(), 1064, stack.Top, ColumnWidth, ha);
    Place(lessonGoalText->GetNode(), 1064, stack.GoalTop, ColumnWidth, hg);
    Place(lessonHint->GetNode(), 1064, stack.HintTop, ColumnWidth, 42);
    // An empty feedback still gets a box one unit high instead of one without height.
    Place(lessonFeedback->GetNode(), 1064, stack.FeedbackTop, ColumnWidth, std::max(1.0f, hf));
    Tint(*lessonFeedback.Get(), UiRole::OnWall, SecondaryTextOpacity(0.85f));
}

void GameHud::RefreshClocks() {
    const std::string own = game->OwnClock();
    // Labels are set only when the text differs, because UpdateClocks calls this even when nothing
    // else has changed.
    if (own != displayedOwnClock) {
        displayedOwnClock = own;
        ownClock->SetOwnText(Monospaced(own));
    }
    const std::string opponent = game->OpponentClock();
    if (opponent != displayedOpponentClock) {
        displayedOpponentClock = opponent;
        opponentClock->SetOwnText(Monospaced(opponent));
    }
}

void GameHud::RefreshAuto(bool force) {
    const bool pending = !Busy() && autoFinish && autoFinish->IsPending();
    // Counts the remaining time in thirtieths of a second, rounded up: 1.5 s is step 45, 0.5 s is
    // step 15. The puck is repainted only when the step changes; -1 stands for no countdown.
    const int step = pending ? static_cast<int>(std::ceil(autoFinish->SecondsRemaining() * 30)) : -1;
    if (!force && pending == observedAutoPending && step == observedAutoTenth) return;
    observedAutoPending = pending;
    observedAutoTenth = step;
    if (!confirm) return;
    // The puck shows the share of time left: with 0.5 s of 1.5 s remaining, progress is two thirds
    // and the fraction one third. When the countdown ends, the normal state is put back.
    if (pending)
        confirm->SetCountdownFraction(1 - autoFinish->Progress());
    else
        ApplyPuckState();
}

void GameHud::UpdateClocks(IMatchSession*) {
    if (disposed || !design) return;
    const BoardSnapshotPtr model = game->Snapshot();
    if (!model) return;
    // Snapshots and look are compared by pointer, so the check is cheap; before the first complete
    // Refresh nothing counts as the same. A value that Refresh newly depends on has to be recorded
    // there and compared here, or its changes stay unseen.
    const bool same = refreshed && model == observedModel && board->CurrentSnapshot() == observedVisible &&
                      Busy() == observedBusy && board->PlaybackPhase() == observedPhase &&
                      board->OpeningResultVisible() == observedOpening &&
                      board->PresentedPlayer() == observedPlayer &&
                      GameLocale::Language() == observedLanguage && UiTheme::CurrentSkin() == observedSkin &&
                      board->CurrentLook() == observedLook && IntroShowing() == observedLessonIntro;
    if (!same) return Refresh();
    RefreshClocks();
    RefreshAuto(false);
}

// ---------------------------------------------------------------------------------------------------
// Buttons and events

void GameHud::UndoStep(bool all) {
    if (Busy()) return;
    // Stopped before the undo, so the countdown can't confirm a draft the player is taking back.
    if (autoFinish) autoFinish->Cancel();
    if (all)
        game->UndoAll();
    else
        game->Undo();
}

void GameHud::Commit() {
    if (Busy()) {
        // A finish tap while the last checker is still landing lands it at once and finishes.
        if (!game->CanConfirm() || (autoFinish && autoFinish->IsPending())) return;
        // Lands the checker first, because the steps below act on the session as if the board were
        // at rest.
        board->CancelPresentation(true);
    }
    // A tap during the countdown only stops it. The turn stays drafted, and the next tap confirms
    // it, as a stopped countdown is armed again only by another completed move.
    if (autoFinish && autoFinish->IsPending()) {
        autoFinish->Cancel();
        RefreshAuto(true);
        return;
    }
    // Tested before CanConfirm, so that the puck opens the result once the match is over.
    if (game->IsFinished()) {
        if (finished) finished();
        return;
    }
    if (game->CanConfirm()) game->Confirm();
}

void GameHud::ToggleLessonHint() {
    // Asking for the hint ends the introduction at once, since goal and feedback stay hidden while
    // it shows.
    lessonIntroUntil = 0;
    lessonHintVisible = !lessonHintVisible;
    board->HideLessonGoal();
    // Called when the hint closes as well as when it opens.
    if (lessonAction) lessonAction();
    Refresh();
}

void GameHud::Rejected(const MoveRejectionNotice& notice) {
    // A refused move means the player is still working on the turn, so it must not end by itself.
    if (autoFinish) autoFinish->Cancel();
    board->ShowRejection(notice.Source, notice.Text(), 2.0f);
}

void GameHud::GoalRejected() {
    if (autoFinish) autoFinish->Cancel();
    // An open hint would take precedence in RefreshLesson and hide the feedback on what went
    // wrong.
    lessonHintVisible = false;
    lessonIntroUntil = 0;
    board->HideLessonGoal();
    Refresh();
}

}  // namespace velmo
