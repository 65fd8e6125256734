#include "shell/sun_form_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/input_field.h"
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

bool Moved(platform::ui2d::Vec2 a, platform::ui2d::Vec2 b) {
    const platform::ui2d::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y >= 1e-10f;
}

}  // namespace

void SunFormLayout::Initialize(InputBar& input, Node& anchor, Node& actions, const UiText& hint, float targetSize) {
    bar = platform::ui2d::Handle<InputBar>(&input);
    Node& barNode = input.GetNode();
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
    strip.SetAsFirstSibling();
    auto& image = strip.AddComponent<platform::ui2d::Image>();
    ThemeBinding::Bind(&image, UiRole::Wall);
    auto& label = UiElements::Label(strip, "Field label", hint, 15, UiRole::OnWall, 400, false, true);
    label.SetRichText(false);
    keyboardStrip = platform::ui2d::Handle<Node>(&strip);
    caption = platform::ui2d::Handle<LocalizedTextLabel>(&label);
    strip.SetActive(false);
    Layout();
}

float SunFormLayout::CurrentKeyboard() const {
    const Node* f = field.Get();
    const auto* input = f ? f->GetComponent<platform::ui2d::InputField>() : nullptr;
    if (!input || !input->AllowInput()) return 0;
    return KeyboardPixels ? KeyboardPixels() : KeyboardOcclusion::BottomPixels();
}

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
        const auto [safeLeft, safeRight] = SafeEdges ? SafeEdges() : std::pair<float, float>{0, screenWidth};
        const float T = target;
        const float y = std::max(0.0f, size.y - k / scale - T - 8);
        if (Node* strip = keyboardStrip.Get()) UiElements::Box(*strip, 0, y, size.x, T + 8);
        const float c = safeLeft / scale + 12;
        const float usable = safeRight / scale - 12 - c;
        const float cw = std::min(140.0f, 0.18f * usable);
        if (auto* label = caption.Get()) UiElements::Box(label->GetNode(), c, 0, cw, T);
        float preferred = 0;
        if (auto* binding = input->Binding()) preferred = binding->PreferredDockWidth();
        const float aw = std::clamp(preferred + 30, 112.0f, 180.0f);
        const float fieldWidth = usable - cw - aw - 22;
        UiElements::Box(*f, c + cw + 8, y, fieldWidth, T);
        if (Node* d = dock.Get()) UiElements::Box(*d, fieldWidth + 8, 0, aw, T);
    } else {
        const float width = anchor->LocalRect().Width;
        const float height = multiline ? 2 * target : target;
        UiElements::Box(*f, corner.x, corner.y, width, height);
        if (auto* feedback = input->Feedback()) UiElements::Box(feedback->GetNode(), corner.x, corner.y + height + 5, width, 68);
        if (auto* capsule = input->Action())
            if (Node* actions = footer.Get()) {
                const Vec2 at = TopLeft(*actions, 1);
                UiElements::Box(capsule->GetNode(), at.x, at.y, (width - 16) / 2, target - 12);
            }
    }
    if (multiline) KeepEditingLineVisible();
}

void SunFormLayout::KeepEditingLineVisible() {
    Node* f = field.Get();
    auto* input = f ? f->GetComponent<platform::ui2d::InputField>() : nullptr;
    const Node* strip = keyboardStrip.Get();
    if (!input) return;
    if (!strip || !strip->ActiveSelf()) {
        lastDraft.clear();
        lastSelection = -1;
        return;
    }
    lastDraft = input->Text();
    lastSelection = input->CaretPosition();
    lastViewport = f->LocalRect().Size();
}

void SunFormLayout::OnLateUpdate(float) { Layout(); }

}  // namespace velmo
