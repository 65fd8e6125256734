/*
 * Arranges an input bar's field, feedback and action on the bar's parent surface in one of two
 * ways. With the keyboard down they sit by the explanation and the footer, at the scale those are
 * drawn at; with it up, the field moves into a strip just above the keyboard, with a caption and
 * the dock beside it. Initialize must run first: it stores the handles, binds the colours and
 * builds the strip. After that OnLateUpdate calls Layout each frame, which returns early unless
 * something moved, and a multiline field also has its text shifted to keep the caret's line in
 * view.
 */
#include "shell/sun_form_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/input_field.h"
#include "platform/fonts/text_layout.h"
#include "platform/ui2d/text_label.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/keyboard_form_action.h"
#include "ui/keyboard_occlusion.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/theme_binding.h"
#include "ui/ui_elements.h"
#include "ui/ui_theme.h"

namespace velmo {

namespace {

// Compares the squared distance, which needs no root: a shift of 0.00001 units or more counts as a
// move.
bool Moved(platform::ui2d::Vec2 a, platform::ui2d::Vec2 b) {
    const platform::ui2d::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y >= 1e-10f;
}

// Screen pixels per unit of a rect's own.
float PixelsPerUnit(const platform::ui2d::Node& rect) {
    // Zero means the rect has no width to measure by; Layout then falls back to a scale of 1.
    const float width = rect.LocalRect().Width;
    return width > 0 ? rect.ScreenRect().Width / width : 0;
}

// A box (x, y, width, height) from the parent's top-left whose content is drawn at `scale`: the box
// keeps its own size in its units and covers width x height times the scale from (x, y).
void ScaledBox(platform::ui2d::Node& rect, float x, float y, float width, float height, float scale) {
    // Scaling works about the box's centre, so the box is offset to keep its drawn corner at (x,
    // y). A width of 200 at x 10 and scale 0.5 is placed at -40, spans -40 to 160, and is drawn
    // from 10 to 110.
    rect.SetLocalScale({scale, scale});
    UiElements::Box(rect, x + (scale - 1) * width / 2, y + (scale - 1) * height / 2, width, height);
}

}  // namespace

void SunFormLayout::Initialize(InputBar& input, Node& anchor, Node& actions, const UiText& hint, float targetSize) {
    bar = platform::ui2d::Handle<InputBar>(&input);
    Node& barNode = input.GetNode();
    // The bar covers its parent exactly, so positions that TopLeft measures on the surface also
    // hold inside the bar.
    UiElements::Stretch(barNode);
    surface = platform::ui2d::Handle<Node>(barNode.Parent());
    explanation = platform::ui2d::Handle<Node>(&anchor);
    footer = platform::ui2d::Handle<Node>(&actions);
    target = targetSize;
    if (auto* f = input.Field()) {
        field = platform::ui2d::Handle<Node>(&f->GetNode());
        multiline = f->GetLineType() != platform::ui2d::LineType::SingleLine;
        f->CaretColor = UiTheme::Palette().OnWall();
        if (auto* text = f->TextComponent()) ThemeBinding::Bind(text, UiRole::OnWall);
        if (Node* hint = f->Placeholder())
            if (auto* label = hint->GetComponent<platform::ui2d::TextLabel>()) ThemeBinding::Bind(label, UiRole::OnWall, 0.85f);
        // The field's hairline reads on the disc: the accent is the disc's own colour in most skins.
        if (Node* line = f->GetNode().Find("Underline"))
            if (auto* hairline = line->GetComponent<UiGraphic>()) hairline->Bind(UiRole::OnWall);
    }
    if (auto* line = input.Feedback()) ThemeBinding::Bind(line, UiRole::OnWall);
    // The action capsule and the keyboard dock: an OnWall capsule with its label in Wall.
    if (auto* capsule = input.Action()) {
        std::vector<Capsule*> shapes;
        capsule->GetNode().GetComponentsInChildren(shapes, true);
        for (Capsule* shape : shapes) shape->Bind(UiRole::OnWall);
        if (auto* label = capsule->Label()) ThemeBinding::Bind(label, UiRole::Wall);
    }
    if (auto* binding = input.Binding()) dock = platform::ui2d::Handle<Node>(binding->Dock());
    if (Node* d = dock.Get()) {
        std::vector<Capsule*> shapes;
        d->GetComponentsInChildren(shapes, true);
        for (Capsule* shape : shapes) shape->Bind(UiRole::OnWall);
        std::vector<LocalizedTextLabel*> labels;
        d->GetComponentsInChildren(labels, true);
        for (LocalizedTextLabel* label : labels) {
            ThemeBinding::Bind(label, UiRole::Wall);
            UiElements::Stretch(label->GetNode());
            label->GetNode().SetOffsetMin({10, 0});
            label->GetNode().SetOffsetMax({-10, 0});
            label->SetAutoSize(true, 15, 19);
        }
    }

    // The strip behind the field while the keyboard is up.
    Node& strip = UiElements::Rect("Keyboard strip", barNode);
    // First among its siblings, the strip is drawn behind the field that Layout moves over it.
    strip.SetAsFirstSibling();
    auto& image = strip.AddComponent<platform::ui2d::Image>();
    ThemeBinding::Bind(&image, UiRole::Wall);
    auto& label = UiElements::Label(strip, "Field label", hint, 15, UiRole::OnWall, 400, false, true);
    label.SetRichText(false);
    keyboardStrip = platform::ui2d::Handle<Node>(&strip);
    caption = platform::ui2d::Handle<LocalizedTextLabel>(&label);
    // The strip's active state also tells KeepEditingLineVisible whether the keyboard is up, so it
    // starts inactive.
    strip.SetActive(false);
    Layout();
}

float SunFormLayout::CurrentKeyboard() const {
    const Node* f = field.Get();
    const auto* input = f ? f->GetComponent<platform::ui2d::InputField>() : nullptr;
    // A keyboard counts only while this field accepts input; one raised for another field leaves
    // the form where it is.
    if (!input || !input->AllowInput()) return 0;
    return KeyboardPixels ? KeyboardPixels() : KeyboardOcclusion::BottomPixels();
}

// Corners run from the bottom left (0) through top left (1) and top right (2) to bottom right (3),
// and other numbers are clamped. The result counts down from the surface's top: with the top at
// local y 300, a corner at 200 gives 100.
SunFormLayout::Vec2 SunFormLayout::TopLeft(const Node& rect, int corner) const {
    const Node* s = surface.Get();
    if (!s) return {0, 0};
    const platform::ui2d::Rect screen = rect.ScreenRect();
    const Vec2 corners[4] = {{screen.XMin(), screen.YMin()},
                             {screen.XMin(), screen.YMax()},
                             {screen.XMax(), screen.YMax()},
                             {screen.XMax(), screen.YMin()}};
    const Vec2 local = s->ScreenToLocal(corners[std::clamp(corner, 0, 3)]);
    const platform::ui2d::Rect area = s->LocalRect();
    return {local.x - area.XMin(), area.YMax() - local.y};
}

void SunFormLayout::Layout() {
    Node* s = surface.Get();
    Node* anchor = explanation.Get();
    Node* f = field.Get();
    InputBar* input = bar.Get();
    if (!s || !anchor || !f || !input) return;
    const float k = CurrentKeyboard();
    const Vec2 size = s->LocalRect().Size();
    const Vec2 corner = TopLeft(*anchor, 0);
    // This runs each frame, so the work below is done only when the surface, the explanation's
    // lower left corner or the keyboard's height has changed.
    if (!Moved(size, lastSize) && !Moved(corner, lastAnchor) && std::abs(k - lastKeyboard) <= 1e-4f) return;
    lastSize = size;
    lastAnchor = corner;
    lastKeyboard = k;

    const bool up = k > 0;
    if (Node* strip = keyboardStrip.Get()) strip->SetActive(up);
    if (auto* binding = input->Binding()) binding->SetDockVisible(up);

    if (up) {
        const platform::ui2d::Canvas* canvas = s->GetCanvas();
        const float scale = canvas ? canvas->ScaleFactor() : 1;
        const float screenWidth = canvas ? static_cast<float>(canvas->ScreenWidth()) : size.x * scale;
        // Both edges are x positions in screen pixels from the left, not inset widths; dividing by
        // scale turns them into surface units.
        const auto [safeLeft, safeRight] = SafeEdges ? SafeEdges() : std::pair<float, float>{0, screenWidth};
        const float T = target;
        // The strip's foot rests on the keyboard. On a surface 600 high, a keyboard of 500 pixels
        // at scale 2 takes 250, so a target of 56 gives y 286 and the strip ends at 350. If the
        // keyboard leaves too little room, the strip stays at the top.
        const float y = std::max(0.0f, size.y - k / scale - T - 8);
        if (Node* strip = keyboardStrip.Get()) UiElements::Box(*strip, 0, y, size.x, T + 8);
        const float c = safeLeft / scale + 12;
        const float usable = safeRight / scale - 12 - c;
        const float cw = std::min(140.0f, 0.18f * usable);
        if (auto* label = caption.Get()) UiElements::Box(label->GetNode(), c, 0, cw, T);
        float preferred = 0;
        if (auto* binding = input->Binding()) preferred = binding->PreferredDockWidth();
        const float aw = std::clamp(preferred + 30, 112.0f, 180.0f);
        // The 22 is made of the 8 before the field, the 8 before the dock and 6 left at the end.
        // With 500 usable, a caption of 90 and a dock of 120, the field gets 268.
        const float fieldWidth = usable - cw - aw - 22;
        ScaledBox(*f, c + cw + 8, y, fieldWidth, T, 1);
        // The dock's x is measured from the field's left edge, unlike the field's own, which is
        // measured from the bar's.
        if (Node* d = dock.Get()) UiElements::Box(*d, fieldWidth + 8, 0, aw, T);
        // Undoes the scale that the arrangement with the keyboard down may have set.
        if (auto* feedback = input->Feedback()) feedback->GetNode().SetLocalScale({1, 1});
    } else {
        // Under the explanation, at the scale the panel's strip is drawn at (smaller than the
        // surface's own in a window narrower than the panel's design).
        const float surfacePixels = PixelsPerUnit(*s);
        // The ratio of the two densities: an explanation drawn at 0.8 pixels per unit on a surface
        // at 1 gives 0.8. If either has no width, the form is drawn unscaled.
        const float r =
            surfacePixels > 0 && PixelsPerUnit(*anchor) > 0 ? PixelsPerUnit(*anchor) / surfacePixels : 1;
        const float width = anchor->LocalRect().Width;
        const float height = multiline ? 2 * target : target;
        ScaledBox(*f, corner.x, corner.y, width, height, r);
        // The field's height and the gap of 5 are multiplied by r because the offset is in surface
        // units, while the sizes passed to ScaledBox are scaled there.
        if (auto* feedback = input->Feedback())
            ScaledBox(feedback->GetNode(), corner.x, corner.y + (height + 5) * r, width, 68, r);
        if (auto* capsule = input->Action())
            if (Node* actions = footer.Get()) {
                // Corner 1 is the footer's top left. The capsule takes half of the explanation's
                // width less a gap of 16, so a width of 416 gives 200.
                const Vec2 at = TopLeft(*actions, 1);
                ScaledBox(capsule->GetNode(), at.x, at.y, (width - 16) / 2, target - 12, r);
            }
    }
    // A new arrangement changes the room for the text, so the shift is worked out again in the
    // same frame.
    if (multiline) KeepEditingLineVisible();
}

void SunFormLayout::KeepEditingLineVisible() {
    Node* f = field.Get();
    auto* input = f ? f->GetComponent<platform::ui2d::InputField>() : nullptr;
    const Node* strip = keyboardStrip.Get();
    if (!input) return;
    platform::ui2d::TextLabel* label = input->TextComponent();
    Node* viewport = input->TextViewport();
    if (!strip || !strip->ActiveSelf()) {
        // Keyboard down: the text goes back to its place.
        if (label && std::abs(textShift) > 0) {
            // Takes back only the shift added here, so the rest of the label's position is kept.
            Node& node = label->GetNode();
            node.SetAnchoredPosition({node.AnchoredPosition().x, node.AnchoredPosition().y - textShift});
        }
        textShift = 0;
        lastDraft.clear();
        // A clamped caret is never -1, so the next time the keyboard rises the early return below
        // cannot skip the first pass.
        lastSelection = -1;
        return;
    }
    if (!label || !viewport) return;
    const std::string draft = input->Text();
    // The caret counts characters, so its limit comes from Characters() and not from the byte
    // length of the draft.
    const int length = static_cast<int>(input->Characters().size());
    int caret = std::clamp(input->CaretPosition(), 0, length);
    const Vec2 area = viewport->LocalRect().Size();
    if (caret == lastSelection && draft == lastDraft && !Moved(area, lastViewport)) return;
    // Text appended with the caret left at 0 (a keyboard that sets the whole text) edits its end.
    if (caret == 0 && draft.size() > lastDraft.size() && draft.compare(0, lastDraft.size(), lastDraft) == 0)
        caret = length;
    lastDraft = draft;
    lastSelection = caret;
    lastViewport = area;
    const platform::TextLayoutResult& laid = label->Layout();
    if (laid.Carets.empty()) return;
    const auto& at = laid.Carets[std::min<std::size_t>(static_cast<std::size_t>(caret), laid.Carets.size() - 1)];
    const float baseline = at.Line < static_cast<int>(laid.Lines.size())
                               ? laid.Lines[static_cast<std::size_t>(at.Line)].Baseline
                               : laid.Top + laid.Ascender;
    // The caret's line box, from the top of the text; the text is shifted up by textShift.
    const float top = baseline - laid.Ascender;
    // The descender is negative below the baseline, so subtracting it adds to the height. With
    // ascender 20, descender -5 and baseline 70, the box runs from 50 to 75.
    const float bottom = top + (laid.Ascender - laid.Descender);
    const float height = label->GetNode().LocalRect().Height;
    // Starts from the present shift and changes it only if the caret's box sticks out. In a label
    // 60 high, a bottom of 75 needs a shift of 15; a later move to a line with top 0 brings it
    // back to 0. The top is tested last, so it wins when the box is taller than the label.
    float wanted = textShift;
    if (bottom - wanted > height) wanted = bottom - height;
    if (top - wanted < 0) wanted = top;
    wanted = std::max(0.0f, wanted);
    const float amount = wanted - textShift;
    // Leaves textShift untouched when skipping, so it still matches the label's real position and
    // small differences are not lost.
    if (std::abs(amount) <= 0.1f) return;
    Node& node = label->GetNode();
    node.SetAnchoredPosition({node.AnchoredPosition().x, node.AnchoredPosition().y + amount});
    textShift = wanted;
}

void SunFormLayout::OnLateUpdate(float) {
    Layout();
    // The caret moves and the text grows between layouts: the caret's line is kept in view each frame.
    if (multiline) KeepEditingLineVisible();
}

}  // namespace velmo
