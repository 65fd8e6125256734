/*
 * Draws two pages that show the interface components: a reference sheet with fixed positions, and
 * a scrolling controls page that adapts its widths. Build and BuildInputState each add the
 * component to a root, store the host and the isReference choice, draw, and then call
 * RefreshSelections. Drawing leaves handles behind; RefreshSelections, the layout methods and the
 * callbacks work through these and skip those that are unset or gone. OnLateUpdate compares sizes
 * with previousSize and then rescales the sheet as a whole or lays out the controls again. Theme
 * and language changes arrive by subscription while enabled.
 */
#include "ui/component_specimen.h"

#include <algorithm>
#include <cmath>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/fonts/utf8.h"
#include "platform/ui2d/scroll_view.h"
#include "ui/board_caption.h"
#include "ui/demand_rendering.h"
#include "ui/form_input_field.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/input_bar.h"
#include "ui/keyboard_viewport_avoider.h"
#include "ui/list_row.h"
#include "ui/primary_capsule.h"
#include "ui/puck_button.h"
#include "ui/safe_area.h"
#include "ui/segmented.h"
#include "ui/shape_graphics.h"
#include "ui/switch.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::TextAlignH;
using platform::TextAlignV;
using platform::ui2d::Handle;
using platform::ui2d::Node;

// Moves a label so that its first baseline lies belowCenter units under the middle of its present
// box; positive y is up. With height 52, baseline 30 and belowCenter 8 the move is 30 - 26 - 8 =
// -4, so 4 down. The move is added to the current position: the box needs its final place and
// height first, and a second call would shift the label again.
void ReferenceBaseline(platform::ui2d::TextLabel& label, float belowCenter) {
    label.SetAlignment(label.Style().AlignH, TextAlignV::Top);
    const platform::TextLayoutResult& laid = label.Layout();
    const float baseline = laid.Lines.empty() ? laid.Ascender : laid.Lines.front().Baseline;
    const float height = label.GetNode().LocalRect().Height;
    Node& node = label.GetNode();
    // Top-aligned, the first baseline lies `baseline` below the top; move it to the middle, then down.
    node.SetAnchoredPosition(node.AnchoredPosition() + glm::vec2(0, baseline - height / 2 - belowCenter));
}

// Sheet colours.

UiColor ComponentSpecimen::BoardColor(const std::string& part) {
    // Prism has its own colour for every part; the high-contrast skin differs from the remaining
    // skins only for black and in the final branch. That branch takes any name not listed, which
    // is how "blackRim" gets its colour, so a misspelt part name yields a rim colour and no error.
    const BoardSkin skin = UiTheme::CurrentSkin();
    const bool prism = skin == BoardSkin::Prism, contrast = skin == BoardSkin::HighContrast;
    const char* hex = nullptr;
    if (part == "field")
        hex = prism ? "EBAE99" : "F4E7D2";
    else if (part == "white")
        hex = prism ? "FCEDDB" : "FCF2E2";
    else if (part == "black")
        hex = prism ? "B3173E" : contrast ? "131A26" : "1B2CAC";
    else if (part == "whiteRim")
        hex = prism ? "D9B9A0" : "D6BE9E";
    else
        hex = prism ? "F07C92" : contrast ? "CCD7E7" : "5868E0";
    return DieFace::ColorOf(hex);
}

UiColor ComponentSpecimen::BoardObjectShadow() {
    if (UiTheme::CurrentSkin() == BoardSkin::Solstice) return {80 / 255.0f, 50 / 255.0f, 20 / 255.0f, 0.28f};
    return {0, 0, 0, 0.45f};
}

// Gives the segment position in the theme chooser, not the BoardSkin value: Solstice is 0 here but
// 1 in the enum. The order must match the labels and the callback of the chooser in
// DrawInputState.
int ComponentSpecimen::ThemeIndex() {
    switch (UiTheme::CurrentSkin()) {
        case BoardSkin::Solstice:
            return 0;
        case BoardSkin::Prism:
            return 1;
        default:
            return 2;
    }
}

// Building.

ComponentSpecimen& ComponentSpecimen::Build(Node& root) {
    ComponentSpecimen& specimen = root.AddComponent<ComponentSpecimen>();
    specimen.host = Handle<Node>(&root);
    specimen.isReference = true;
    Capsule& paper = UiElements::Shape<Capsule>(root, "Specimen paper", UiRole::Paper);
    paper.Radius = 0;
    UiElements::Stretch(paper.GetNode());
    Node& sheet = UiElements::Rect("Reference 08 \xC2\xB7 1280x720", root);
    // The sheet keeps its design size and only its scale changes, so the coordinates in
    // DrawReference stay in sheet units whatever the size of the root.
    sheet.SetSizeDelta({SheetWidth, SheetHeight});
    specimen.designRoot = Handle<Node>(&sheet);
    specimen.FitReference();
    specimen.DrawReference();
    specimen.RefreshSelections();
    return specimen;
}

ComponentSpecimen& ComponentSpecimen::BuildInputState(Node& root, const platform::IDevice& device) {
    ComponentSpecimen& specimen = root.AddComponent<ComponentSpecimen>();
    specimen.host = Handle<Node>(&root);
    specimen.isReference = false;
    specimen.DrawInputState(device);
    specimen.RefreshSelections();
    return specimen;
}

void ComponentSpecimen::OnEnable() {
    if (themeSubscription == 0)
        themeSubscription = UiTheme::Changed().Subscribe([this] { RefreshSelections(); });
    if (languageSubscription == 0)
        languageSubscription = GameLocale::Changed().Subscribe([this] { RefreshSelections(); });
}

void ComponentSpecimen::OnDisable() {
    if (themeSubscription != 0) UiTheme::Changed().Unsubscribe(themeSubscription);
    if (languageSubscription != 0) GameLocale::Changed().Unsubscribe(languageSubscription);
    themeSubscription = languageSubscription = 0;
}

void ComponentSpecimen::FitReference() {
    Node* root = host.Get();
    Node* sheet = designRoot.Get();
    if (!root || !sheet) return;
    const glm::vec2 size = root->LocalRect().Size();
    previousSize = size;
    // The smaller ratio keeps the whole sheet visible without distortion. For a 1280 by 720 sheet
    // in a 1600 by 720 root the ratios are 1.25 and 1, so the scale is 1 and 320 units of width
    // stay free.
    const float scale = std::min(size.x / SheetWidth, size.y / SheetHeight);
    sheet->SetLocalScale({scale, scale});
    sheet->SetAnchoredPosition({0, 0});
}

void ComponentSpecimen::OnLateUpdate(float) {
    Node* root = host.Get();
    if (!root) return;
    auto differs = [](glm::vec2 a, glm::vec2 b) {
        const glm::vec2 d = a - b;
        return d.x * d.x + d.y * d.y >= 1e-10f;
    };
    // previousSize holds the root's size for the sheet but the safe area's size for the controls
    // page, so each branch must compare the one that its own page stores.
    if (isReference) {
        if (differs(root->LocalRect().Size(), previousSize)) FitReference();
    } else if (Node* area = safe.Get()) {
        if (differs(area->LocalRect().Size(), previousSize)) {
            previousSize = area->LocalRect().Size();
            LayoutInputState();
        }
    }
}

// Serves both pages: the choosers exist only on the controls page, the stack count and board
// captions only on the sheet, and unset handles are skipped. Those sheet texts lie on board
// colours, which come from BoardColor and not from the palette, so their role is chosen anew for
// the skin.
void ComponentSpecimen::RefreshSelections() {
    if (Segmented* chooser = themeChooser.Get()) chooser->SetSelected(ThemeIndex(), false);
    if (Segmented* chooser = languageChooser.Get())
        chooser->SetSelected(GameLocale::IsEnglish() ? 1 : 0, false);
    const bool solstice = UiTheme::CurrentSkin() == BoardSkin::Solstice;
    if (auto* count = stackCount.Get()) ThemeBinding::Bind(count, solstice ? UiRole::OnWall : UiRole::Ink, 1);
    for (auto& caption : boardCaptions)
        if (auto* label = caption.Get())
            ThemeBinding::Bind(label, solstice ? UiRole::Muted : UiRole::OnWall, 1);
}

// Sheet drawing operations.

platform::ui2d::TextLabel& ComponentSpecimen::Text(float x, float baseline, const UiText& text, float size,
                                                   UiRole role, int weight, bool heading, int align,
                                                   float width, float alpha, bool localize) {
    // With no width given, the label gets the room its alignment leaves: to the right edge, to the
    // left edge, or, when centred, twice the distance to the nearer edge. Centred at x = 1150 on a
    // 1280 wide sheet, that is 2 * 130 = 260, so left becomes 1020.
    if (width <= 0) width = align == 0 ? SheetWidth - x : align == 1 ? 2 * std::min(x, SheetWidth - x) : x;
    const float left = align == 0 ? x : align == 1 ? x - width / 2 : x - width;
    auto& label =
        UiElements::Label(*designRoot.Get(), "Specimen text", text, size, role, weight, heading, localize);
    // The box is centred on the baseline: size 14 at baseline 480 spans 473 to 487.
    // ReferenceBaseline with 0 then moves the text until its baseline is at that middle, 480, so
    // callers pass true baselines and not box tops.
    UiElements::Box(label.GetNode(), left, baseline - size / 2, width, size);
    label.SetAlignment(align == 0   ? TextAlignH::Left
                       : align == 1 ? TextAlignH::Center
                                    : TextAlignH::Right,
                       TextAlignV::Top);
    ReferenceBaseline(label, 0);
    if (alpha < 1) ThemeBinding::Bind(&label, role, alpha);
    return label;
}

void ComponentSpecimen::Head(float x, float y, const UiText& label) {
    Text(x, y, label, 14, UiRole::Muted, 500, true, 0, 0).SetCharacterSpacing(10.714286f);
}

void ComponentSpecimen::Cap(float x, float y, const UiText& label, float width) {
    Text(x, y, label, 14, UiRole::Muted, 400, false, 1, width);
}

// These captions sit on the board sample, whose field colour depends on the skin, so each label is
// remembered for RefreshSelections to recolour. The Muted role given here lasts only until then.
void ComponentSpecimen::BoardCap(float x, const UiText& label, float width) {
    auto& text = Text(x, 480, label, 14, UiRole::Muted, 400, false, 1, width);
    boardCaptions.emplace_back(&text);
}

namespace {
template <typename T>
T& SheetShape(Node& sheet, const std::string& name, float x, float y, float w, float h, UiRole role) {
    T& shape = UiElements::Shape<T>(sheet, name, role);
    UiElements::Box(shape.GetNode(), x, y, w, h);
    return shape;
}

// Makes a tint that ignores the palette it is handed and asks colour at each evaluation, so board
// colours can follow the current skin without a new binding. alpha multiplies the colour's own:
// 0.5 with alpha 0.6 gives 0.3.
UiGraphic::Tint Fixed(std::function<UiColor()> colour, float alpha = 1) {
    return [colour = std::move(colour), alpha](const UiPalette&) {
        UiColor c = colour();
        c.a *= alpha;
        return c;
    };
}
}  // namespace

void ComponentSpecimen::Circle(const std::string& name, float x, float y, float r, UiColor tint) {
    Disc& disc = SheetShape<Disc>(*designRoot.Get(), name, x - r, y - r, 2 * r, 2 * r, UiRole::Paper);
    disc.Bind([tint](const UiPalette&) { return tint; });
}

// x and y are the centre. Used dice and target marks get no shadow; for the others the shadow is
// added before the face, to lie beneath it, 3 right and 5 down. Its corner radius grows with the
// die: 0.2 * 62 = 12.4.
void ComponentSpecimen::Die(float x, float y, float size, int value, DieFaceState state, bool mark) {
    Node& sheet = *designRoot.Get();
    if (state != DieFaceState::Used && !mark) {
        Capsule& shadow = SheetShape<Capsule>(sheet, "Board die shadow", x - size / 2 + 3, y - size / 2 + 5,
                                              size, size, UiRole::Ink);
        shadow.Radius = 0.2f * size;
        shadow.Bind(Fixed([] { return BoardObjectShadow(); }));
    }
    DieFace& face = SheetShape<DieFace>(sheet, "Die " + std::to_string(value), x - size / 2, y - size / 2,
                                        size, size, UiRole::Ink);
    face.IsTargetMark = mark;
    face.SetValue(value);
    face.SetState(state);
}

// lift moves only the shadow, by 0.6 of it to the right and all of it down; the caller raises the
// checker itself by passing a smaller y. With lift 8 the shadow is 7.8 right and 13 down instead
// of 3 and 5.
void ComponentSpecimen::Checker(float x, float y, bool mine, float lift) {
    Node& sheet = *designRoot.Get();
    const float r = 30;
    Disc& shadow = SheetShape<Disc>(sheet, "Board checker shadow", x + 3 + 0.6f * lift - r, y + 5 + lift - r,
                                    2 * r, 2 * r, UiRole::Paper);
    shadow.Bind(Fixed([] { return BoardObjectShadow(); }));
    const std::string body = mine ? "white" : "black";
    Disc& checker = SheetShape<Disc>(sheet, mine ? "Light checker" : "Dark checker", x - r, y - r, 2 * r,
                                     2 * r, UiRole::Paper);
    checker.Bind(Fixed([body] { return BoardColor(body); }));
    Ring& inset = SheetShape<Ring>(sheet, "Checker inset", x - 21.5f, y - 21.5f, 43, 43, UiRole::Ink);
    inset.Thickness = 2;
    const std::string rim = mine ? "whiteRim" : "blackRim";
    inset.Bind(Fixed([rim] { return BoardColor(rim); }, 0.6f));
}

void ComponentSpecimen::Caption(float x, float y, float w, float h, const UiText& text, float size,
                                UiRole role) {
    BoardCaption& caption = BoardCaption::Create(*designRoot.Get(), text, role, size);
    UiElements::Box(caption.Rect(), x, y, w, h);
    // Must follow Box: Create leaves the label stretched over the capsule, so only now does its
    // height give the right middle. This replaces the vertical centring from Create by a fixed
    // baseline, 7 below the middle at size 18 and 8 at other sizes.
    if (auto* label = caption.Label()) ReferenceBaseline(*label, size == 18 ? 7.0f : 8.0f);
}

// Order matters where samples overlap: what is added later lies on top, so grounds such as the
// wall and the board sample come before the things on them. Positions are sheet units from the top
// left corner, with y growing downwards.
void ComponentSpecimen::DrawReference() {
    Node& sheet = *designRoot.Get();
    // Title.
    Text(48, 60, L::T("home.components"), 26, UiRole::Ink, 600, true, 0, 0);
    Text(1232, 58, L::T("specimen.shapes"), 16, UiRole::Muted, 400, false, 2, 720);

    // Actions on the wall.
    Capsule& wall = SheetShape<Capsule>(sheet, "Actions on the wall", 48, 86, 560, 196, UiRole::Wall);
    wall.Radius = 16;
    wall.WallGradient = true;
    Text(68, 114, L::T("specimen.game_actions"), 12, UiRole::OnWall, 500, true, 0, 0, 0.7f)
        .SetCharacterSpacing(12.5f);
    PuckButton& a = PuckButton::Create(sheet, {});
    UiElements::Box(a.Rect(), 72, 140, 92, 92);
    a.SetState(PuckState::Unavailable);
    PuckButton& b = PuckButton::Create(sheet, {});
    UiElements::Box(b.Rect(), 192, 140, 92, 92);
    PuckButton& pc = PuckButton::Create(sheet, {});
    UiElements::Box(pc.Rect(), 316, 140, 92, 92);
    pc.SetCountdownFraction(0.6666667f);
    const Handle<PuckButton> c(&pc);
    // The countdown puck is the visible result for several samples: the second puck, the list row,
    // the primary capsule and the text action all run start. The puck itself and the undo button
    // run rewind, which restores the two-thirds pose it was drawn with.
    auto start = [c] {
        if (PuckButton* p = c.Get()) p->StartCountdown(1.5f);
    };
    auto rewind = [c] {
        if (PuckButton* p = c.Get()) p->SetCountdownFraction(0.6666667f);
    };
    b.Clicked.Subscribe(start);
    pc.Clicked.Subscribe(rewind);
    IconButton& undo = IconButton::Create(sheet, GlyphKind::Undo, rewind, UiRole::OnWall, true);
    UiElements::Box(undo.Rect(), 448, 158, 56, 56);
    IconButton& menu = IconButton::Create(sheet, GlyphKind::Menu, {}, UiRole::OnWall, false);
    UiElements::Box(menu.Rect(), 548, 172, 28, 28);
    if (Glyph* glyph = menu.Icon()) glyph->StrokeWidth = 2.8f;
    // The menu sample has an empty callback, so it takes no input; the same holds for the
    // switches, the levels and the delete action below.
    menu.SetInputEnabled(false);
    // Each x is the centre of the button above the caption: the first puck starts at 72 and is 92
    // wide, so 72 + 46 = 118; the menu icon gives 548 + 14 = 562.
    const struct {
        float x, width;
        const char* key;
    } wallCaptions[] = {{118, 110, "specimen.unavailable"},
                        {238, 124, "specimen.finish_turn"},
                        {362, 110, "specimen.countdown"},
                        {476, 105, "specimen.undo_step"},
                        {562, 70, "specimen.menu"}};
    for (const auto& caption : wallCaptions)
        Text(caption.x, 262, L::T(caption.key), 14, UiRole::OnWall, 400, false, 1, caption.width, 0.75f);

    // Dice.
    Head(648, 114, L::T("specimen.dice_on_the_board"));
    Die(690, 180, 62, 5, DieFaceState::Fresh, false);
    Die(790, 180, 62, 3, DieFaceState::Used, false);
    Die(890, 180, 62, 6, DieFaceState::Blocked, false);
    Die(972, 180, 28, 5, DieFaceState::Fresh, true);
    // A double is played as four moves, so it shows four dice; the two Used ones picture the state
    // after half of them.
    const DieFaceState doubleStates[] = {DieFaceState::Fresh, DieFaceState::Fresh, DieFaceState::Used,
                                         DieFaceState::Used};
    const float doubleX[] = {1070, 1124, 1178, 1232};
    for (int i = 0; i < 4; ++i) Die(doubleX[i], 180, 46, 4, doubleStates[i], false);
    Cap(690, 248, L::T("specimen.available"), 100);
    Cap(790, 248, L::T("specimen.used"), 100);
    Cap(890, 248, L::T("specimen.unplayable"), 100);
    Cap(972, 248, L::T("specimen.target_mark"), 100);
    Cap(1150, 248, L::T("specimen.double_four_dice"), 240);

    // Checkers and targets.
    Head(48, 330, L::T("specimen.checkers_and_targets"));
    Capsule& board = SheetShape<Capsule>(sheet, "Board material sample", 48, 346, 560, 150, UiRole::Table);
    board.Radius = 16;
    board.Bind(Fixed([] { return BoardColor("field"); }));
    Checker(104, 414, true);
    BoardCap(104, L::T("specimen.yours"), 100);
    Checker(196, 414, false);
    BoardCap(196, L::T("specimen.opponent_s"), 100);
    Ring& movable =
        SheetShape<Ring>(sheet, "Movable checker", 251.75f, 377.75f, 72.5f, 72.5f, UiRole::MoveMark);
    movable.Thickness = 2.5f;
    movable.Bind(UiRole::MoveMark, 0.55f);
    Checker(288, 414, true);
    BoardCap(288, L::T("specimen.can_move"), 104);
    Ring& selected = SheetShape<Ring>(sheet, "Selected checker", 341, 375, 78, 78, UiRole::MoveMark);
    selected.Thickness = 4;
    // The ring stays centred at y = 375 + 39 = 414, the resting height of the row, while the
    // checker is drawn 7 higher at 407, with a lift that pushes its shadow away.
    Checker(380, 407, true, 8);
    BoardCap(380, L::T("specimen.selected"), 100);
    Disc& ghost = SheetShape<Disc>(sheet, "Target ghost", 472 - 30, 414 - 30, 60, 60, UiRole::Paper);
    ghost.Bind(Fixed([] { return BoardColor("white"); }, 0.5f));
    Ring& outline = SheetShape<Ring>(sheet, "Target outline", 440.5f, 382.5f, 63, 63, UiRole::MoveMark);
    outline.Dashed = true;
    outline.Thickness = 3;
    Die(499, 387, 28, 5, DieFaceState::Fresh, true);
    BoardCap(472, L::T("specimen.target"), 100);
    Checker(560, 414, false);
    // The game's own markup: set as own text, never through the literal path outside text takes.
    auto& count = Text(560, 422, L::Raw(""), 21, UiRole::OnWall, 600, true, 1, 64, 1, false);
    // Rich text is switched on before the tagged string is set, so that the mspace tag counts as
    // markup and not as letters to show.
    count.SetRichText(true);
    count.SetOwnText("<mspace=0.72em>7</mspace>");
    stackCount = Handle<platform::ui2d::TextLabel>(&count);
    BoardCap(560, L::T("specimen.stack_count"), 100);

    // Board messages.
    Head(648, 330, L::T("specimen.board_messages"));
    Caption(648, 350, 372, 52, L::T("play.reject_head_one"), 21, UiRole::MoveMark);
    Caption(648, 420, 430, 52, L::T("specimen.opening_roll"), 21, UiRole::MoveMark);
    Caption(1040, 350, 192, 52, L::T("play.pass"), 18, UiRole::SecondaryAccent);
    Text(648, 522, L::T("specimen.typefaces"), 19, UiRole::Muted, 400, false, 0, 584);

    // Lists and forms.
    Head(48, 546, L::T("specimen.lists_and_forms"));
    ListRow& row = ListRow::Create(sheet, L::T("specimen.list_row"), start);
    UiElements::Box(row.Rect(), 48, 558, 280, 62);
    if (auto* label = row.Label()) ReferenceBaseline(*label, 6);
    Text(48, 665, L::T("specimen.switch"), 24, UiRole::Ink, 500, false, 0, 0);
    Switch& off = Switch::Create(sheet, false, {});
    UiElements::Box(off.Rect(), 214, 643, 58, 30);
    off.SetInputEnabled(false);
    Switch& on = Switch::Create(sheet, true, {});
    UiElements::Box(on.Rect(), 280, 643, 58, 30);
    on.SetInputEnabled(false);
    Segmented& levels = Segmented::Create(sheet, {L::T("specimen.easy"), L::T("specimen.hard")}, 0, {});
    UiElements::Box(levels.Rect(), 372, 570, 236, 40);
    levels.SetInputEnabled(false);
    for (auto& choice : levels.Choices())
        if (TextAction* action = choice.Get(); action && action->Label())
            ReferenceBaseline(*action->Label(), 7);
    PrimaryCapsule& primary =
        PrimaryCapsule::Create(sheet, L::T("specimen.primary_action"), start, GlyphKind::Play, 19);
    UiElements::Box(primary.Rect(), 372, 630, 236, 60);
    if (auto* label = primary.Label()) ReferenceBaseline(*label, 7);
    TextAction& text = TextAction::Create(sheet, L::T("specimen.text_action"), start, UiRole::Accent, 22);
    UiElements::Box(text.Rect(), 648, 571, 228, 32);
    if (auto* label = text.Label()) ReferenceBaseline(*label, 8);
    TextAction& danger = TextAction::Create(sheet, L::T("profile.delete"), {}, UiRole::Danger, 22);
    UiElements::Box(danger.Rect(), 648, 641, 228, 32);
    if (auto* label = danger.Label()) ReferenceBaseline(*label, 8);
    danger.SetInputEnabled(false);
    DotMeter& dots = SheetShape<DotMeter>(sheet, "Dot progress", 886, 578, 254, 20, UiRole::Accent);
    dots.SetProgress(3, dots.Total);
    TallyMeter& tally = SheetShape<TallyMeter>(sheet, "Tally progress", 888, 644, 254, 24, UiRole::Accent);
    tally.SetProgress(7, tally.Total);
    Text(1232, 594, L::T("specimen.progress"), 14, UiRole::Muted, 400, false, 2, 90);
    Text(1232, 662, L::T("specimen.tally"), 14, UiRole::Muted, 400, false, 2, 90);
}

// Controls page.

void ComponentSpecimen::RowLabel(const std::string& name, const UiText& text, float y, float size) {
    auto& label = UiElements::Label(*content.Get(), name, text, size, UiRole::Ink, 500, false, true);
    UiElements::Box(label.GetNode(), 0, y, 800, 40);
}

// Builds from the outside in: paper over the whole root, the safe area within it, then scroll
// view, viewport and page. content must be set before the first RowLabel, which places its label
// on that page, and LayoutInputState comes last because it looks up the controls drawn before it.
void ComponentSpecimen::DrawInputState(const platform::IDevice& device) {
    Node& root = *host.Get();
    Capsule& paper = UiElements::Shape<Capsule>(root, "Paper", UiRole::Paper);
    paper.Radius = 0;
    UiElements::Stretch(paper.GetNode());

    Node& area = UiElements::Rect("Safe area", root);
    UiElements::Stretch(area);
    // Refreshed at once, so that the area can have its inset size when the end of this method
    // measures it.
    area.AddComponent<SafeArea>(device).Refresh();
    safe = Handle<Node>(&area);

    Node& scrollNode = UiElements::Rect("Controls scroll", area);
    UiElements::Stretch(scrollNode);
    auto& scroll = scrollNode.AddComponent<platform::ui2d::ScrollView>();
    scroll.WheelStep = 24;
    Node& viewport = UiElements::Rect("Viewport", scrollNode);
    UiElements::Stretch(viewport);
    // The side margins of 24 add up to the 48 that LayoutInputState subtracts from the area's
    // width; change both together.
    viewport.SetOffsetMin({24, 12});
    viewport.SetOffsetMax({-24, -12});
    viewport.AddComponent<platform::ui2d::RectClip>();
    TouchSurface& surface = viewport.AddComponent<TouchSurface>();
    surface.MinimumTarget = false;
    surface.RefreshPadding();
    Node& page = UiElements::Rect("Content", viewport);
    page.SetAnchors({0, 1}, {1, 1});
    page.SetPivot({0.5f, 1});
    page.SetAnchoredPosition({0, 0});
    // The width follows the viewport through the anchors; the height is fixed and limits how far
    // the page scrolls. The last row starts at 1070 and is 40 high, ending at 1110, so rows added
    // below it need a larger value.
    page.SetSizeDelta({0, 1130});
    content = Handle<Node>(&page);
    scroll.SetViewport(&viewport);
    scroll.SetContent(&page);
    DemandRendering::ObserveScroll(scroll);
    this->scroll = Handle<platform::ui2d::ScrollView>(&scroll);

    Node& track = UiElements::Rect("Keyboard track", area);
    UiElements::Stretch(track);
    track.SetOffsetMin({0, 12});
    track.SetOffsetMax({0, -12});
    scrollNode.AddComponent<KeyboardViewportAvoider>().Initialize(&area, &scroll, &track);

    Handle<ComponentSpecimen> self(this);
    TextAction& back = TextAction::Create(
        page, L::T("common.back"),
        [self] {
            if (auto* s = self.Get()) s->BackRequested.Raise();
        },
        UiRole::Accent, 22);
    UiElements::Box(back.Rect(), 0, 0, 200, 72);
    TextAction& reference = TextAction::Create(
        page, L::T("specimen.reference_08"),
        [self] {
            if (auto* s = self.Get()) s->ReferenceRequested.Raise();
        },
        UiRole::Accent, 22);
    reference.Rect().SetName("Reference 08");
    UiElements::Box(reference.Rect(), 260, 0, 260, 72);
    auto& heading = UiElements::Label(page, "Heading", L::T("specimen.working_components"), 28, UiRole::Ink,
                                      600, true, true);
    UiElements::Box(heading.GetNode(), 0, 90, 780, 48);

    InputBar& bar = InputBar::Create(
        page, L::T("specimen.enter_a_name"), L::T("play.apply"),
        [self](const std::string& text) {
            if (auto* s = self.Get()) s->CheckName(text);
        },
        false);
    UiElements::Box(bar.Rect(), 0, 160, 800, 112);
    input = Handle<InputBar>(&bar);

    RowLabel("Switch label", L::T("specimen.switch"), 314);
    Switch& toggle = Switch::Create(page, true, {});
    UiElements::Box(toggle.Rect(), 640, 320, 58, 30);
    RowLabel("Segments label", L::T("result.level"), 410);
    Segmented& levels = Segmented::Create(
        page, {L::T("specimen.easy"), L::T("specimen.medium"), L::T("specimen.hard")}, 1, {});
    // LayoutInputState finds the choosers by the names Levels, Theme and Language; a renamed one
    // would keep the width it was drawn with.
    levels.Rect().SetName("Levels");
    UiElements::Box(levels.Rect(), 310, 394, 450, 72);
    RowLabel("Theme label", L::T("specimen.board_design"), 516);
    Segmented& theme = Segmented::Create(page, {L::Raw("SOLSTICE"), L::Raw("PRISM"), L::Raw("CONTRAST")},
                                         ThemeIndex(), [self](int choice) {
                                             auto* s = self.Get();
                                             if (!s) return;
                                             // The choice is only announced here; a listener has
                                             // to change the skin, and the theme event then brings
                                             // the chooser into line through RefreshSelections.
                                             // The language chooser below sets its value directly.
                                             s->SkinRequested.Raise(choice == 0   ? BoardSkin::Solstice
                                                                    : choice == 1 ? BoardSkin::Prism
                                                                                  : BoardSkin::HighContrast);
                                         });
    theme.Rect().SetName("Theme");
    UiElements::Box(theme.Rect(), 310, 500, 450, 72);
    themeChooser = Handle<Segmented>(&theme);
    RowLabel("Language label", L::T("common.language"), 622);
    Segmented& language = Segmented::Create(
        page, {L::Raw("Русский"), L::Raw("English")}, GameLocale::IsEnglish() ? 1 : 0,
        [](int choice) { GameLocale::SetLanguage(choice == 0 ? UiLanguage::Russian : UiLanguage::English); });
    language.Rect().SetName("Language");
    UiElements::Box(language.Rect(), 310, 606, 450, 72);
    languageChooser = Handle<Segmented>(&language);

    DotMeter& dots = UiElements::Shape<DotMeter>(page, "Live progress", UiRole::Accent);
    UiElements::Box(dots.GetNode(), 0, 728, 254, 20);
    liveDots = Handle<DotMeter>(&dots);
    TallyMeter& tally = UiElements::Shape<TallyMeter>(page, "Live tally", UiRole::Accent);
    UiElements::Box(tally.GetNode(), 0, 788, 254, 24);
    liveTally = Handle<TallyMeter>(&tally);
    TextAction& progress = TextAction::Create(
        page, L::T("specimen.change_progress"),
        [self] {
            if (auto* s = self.Get()) s->StepProgress();
        },
        UiRole::Accent, 22);
    UiElements::Box(progress.Rect(), 320, 716, 400, 96);

    Disc& wall = UiElements::Shape<Disc>(page, "Puck wall surface", UiRole::Wall);
    UiElements::Box(wall.GetNode(), 0, 868, 184, 184);
    PuckButton& demo = PuckButton::Create(page, [self] {
        if (auto* s = self.Get()) s->PuckPressed();
    });
    UiElements::Box(demo.Rect(), 32, 900, 120, 120);
    // Reaching the end clears counting, so that the next press starts a countdown and is not taken
    // for a cancel.
    demo.CountdownFinished.Subscribe([self] {
        auto* s = self.Get();
        if (!s) return;
        if (BoardCaption* caption = s->puckCaption.Get())
            caption->Show(L::T("specimen.countdown_finished"), 2);
        s->counting = false;
    });
    puck = Handle<PuckButton>(&demo);
    BoardCaption& caption = BoardCaption::Create(page, L::T("specimen.tap_puck"), UiRole::MoveMark, 21);
    UiElements::Box(caption.Rect(), 216, 924, 550, 52);
    puckCaption = Handle<BoardCaption>(&caption);
    RowLabel("Scope", L::T("specimen.scope"), 1070, 18);

    previousSize = area.LocalRect().Size();
    LayoutInputState();
}

// Refits widths and x positions; y stays as drawn. Choosers take 60 percent of the usable width,
// at most 450, flush with its right edge: an area 600 wide gives w = 552, m = 331.2 and a centre
// at 552 - 165.6 = 386.4. The floor of 1 keeps widths positive when the area is narrower than the
// margins.
void ComponentSpecimen::LayoutInputState() {
    Node* area = safe.Get();
    Node* page = content.Get();
    if (!area || !page) return;
    const float w = std::max(1.0f, area->LocalRect().Width - 48);
    if (InputBar* bar = input.Get()) {
        Node& r = bar->Rect();
        r.SetSizeDelta({w, 112});
        r.SetAnchoredPosition({w / 2, r.AnchoredPosition().y});
    }
    const float m = std::min(450.0f, 0.6f * w);
    for (const char* name : {"Levels", "Theme", "Language"}) {
        if (Node* r = page->FindChild(name)) {
            r->SetSizeDelta({m, 72});
            r->SetAnchoredPosition({w - m / 2, r->AnchoredPosition().y});
        }
    }
    std::vector<Switch*> switches;
    page->GetComponentsInChildren(switches, true);
    // Only the first switch found is moved, so the page relies on having a single one. Its centre
    // goes 44 left of the right edge.
    if (!switches.empty()) {
        Node& r = switches.front()->Rect();
        r.SetAnchoredPosition({w - 44, r.AnchoredPosition().y});
    }
}

namespace {
// Covers Unicode spaces beyond ASCII, the no-break space 0xA0 among them; the zero-width space
// 0x200B lies just outside the range and is not trimmed.
bool IsSpace(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
}  // namespace

void ComponentSpecimen::CheckName(const std::string& text) {
    InputBar* bar = input.Get();
    if (!bar) return;
    if (FormInputField* field = bar->Field()) field->DeactivateInputField();
    std::u32string chars = platform::DecodeUtf8(text);
    std::size_t from = 0, to = chars.size();
    while (from < to && IsSpace(chars[from])) ++from;
    while (to > from && IsSpace(chars[to - 1])) --to;
    // Length is counted after trimming the ends, in UTF-16 units: "  Ann " gives 3 and passes,
    // while a character outside the basic plane counts as 2. Inner spaces count. A text of spaces
    // only leaves both bounds equal, so n is 0 and the name is refused.
    const std::size_t n = platform::Utf16Length(std::u32string_view(chars).substr(from, to - from));
    if (n >= 3 && n <= 24)
        bar->SetFeedback(L::T("specimen.name_accepted"), false);
    else
        bar->SetFeedback(L::T("specimen.name_length"), true);
}

void ComponentSpecimen::StepProgress() {
    // The counter runs from 0 to 20 and starts over. The dots show it modulo 11, so they are full
    // at 10, empty at 11 and reach 9 at 20 before both meters restart.
    tallyValue = (tallyValue + 1) % 21;
    if (DotMeter* dots = liveDots.Get()) dots->SetProgress(tallyValue % 11, 10);
    if (TallyMeter* tally = liveTally.Get()) tally->SetProgress(std::clamp(tallyValue, 0, 20), 20);
    DemandRendering::RequestFullRate(0.1f);
}

// Works as a toggle with counting as its state: a press at rest starts 1.5 seconds, a press before
// the end reports the cancel, and the one after that starts afresh.
void ComponentSpecimen::PuckPressed() {
    BoardCaption* caption = puckCaption.Get();
    if (counting) {
        // The press itself already stopped the countdown.
        counting = false;
        if (caption) caption->Show(L::T("specimen.countdown_cancelled"), 2);
        return;
    }
    counting = true;
    if (PuckButton* demo = puck.Get()) demo->StartCountdown(1.5f);
}

}  // namespace velmo
