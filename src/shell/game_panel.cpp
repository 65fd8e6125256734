// The one modal game panel: opening and closing it with their side effects, and its element builders.
#include "shell/game_panel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "platform/ui2d/text_label.h"
#include "shell/game_panel_layout.h"
#include "shell/look_keeper.h"
#include "shell/navigator.h"
#include "shell/sun_form_layout.h"
#include "ui/demand_rendering.h"
#include "ui/form_input_field.h"
#include "ui/full_canvas_backdrop.h"
#include "ui/icon_button.h"
#include "ui/input_bar.h"
#include "ui/keyboard_input_visibility.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/safe_area.h"
#include "ui/shape_graphics.h"
#include "ui/sun_panel.h"
#include "ui/switch.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_graphic.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::ui2d::Node;

namespace {
// The smallest size a panel's action or switch label shrinks to before it would leave its box.
constexpr float PanelActionMinimumSize = 14;
// A form's action is narrower than a footer action: half the form field's width.
constexpr float FormActionMinimumSize = 13;
}  // namespace

GamePanel::GamePanel(ScreenEvents* events, const Rect& canvasRoot, const Rect& safeRoot,
                     const platform::ui2d::Handle<UiScreenRoot>& screenRoot, platform::IDevice* device,
                     const platform::ui2d::Canvas* canvas, Hooks hooks)
    : events(events),
      canvasRoot(canvasRoot),
      safeRoot(safeRoot),
      screenRoot(screenRoot),
      device(device),
      canvas(canvas),
      hooks(std::move(hooks)) {}

platform::ui2d::Node& GamePanel::OpenGamePanel(const UiText& titleText, const UiText& subtitleText,
                                               bool precision, bool section) {
    // 1-2. Any open panel goes first; gestures and the turn finisher stop. A sheet that takes the
    // place of another keeps its disc where the last one stood rather than rising again.
    std::optional<std::pair<glm::vec2, float>> carriedSun;
    if (Node* open = dialog.Get(); open && !precision && gamePanelLayout && gamePanelLayout->IsExpanded())
        if (Node* rect = open->FindChild("SunPanel"))
            if (const SunPanel* previous = rect->GetComponent<SunPanel>())
                carriedSun.emplace(previous->Center(), previous->Radius());
    CloseDialog();
    if (hooks.Opening) hooks.Opening();
    // 3. Home makes room for the panel.
    if (events) events->PanelOpening();
    // 4. Section style hides the screen's capsules.
    const bool sectionStyle = section || (hooks.SectionScreen && hooks.SectionScreen());
    if (sectionStyle)
        if (auto* screen = screenRoot.Get()) {
            std::vector<PrimaryCapsule*> capsules;
            screen->Rect().GetComponentsInChildren(capsules);
            for (PrimaryCapsule* capsule : capsules) {
                capsule->GetNode().SetActive(false);
                backgroundActions.emplace_back(capsule);
            }
        }
    // 5. The panel root and its backdrop.
    Node& root = UiElements::Rect("Game panel", *canvasRoot.Get());
    UiElements::Stretch(root);
    dialog = Rect(&root);
    FullCanvasBackdrop::Attach(root, precision ? UiColor{0, 0, 0, 0} : UiColor{0.17f, 0.15f, 0.19f, 0.28f})
        .SetRaycastTarget(true);
    // 6. The sun disc.
    SunPanel& sun = SunPanel::Create(root);
    if (carriedSun) sun.SetGeometry(carriedSun->first, carriedSun->second, false);
    sun.SetMode(!precision, !precision);
    // 7. The safe content, the frame and the texts.
    Node& safe = UiElements::Rect("Game panel safe content", root);
    UiElements::Stretch(safe);
    if (device) safe.AddComponent<SafeArea>(*device).Refresh();
    Node& frame = UiElements::Rect("Game panel frame", safe);
    auto& title = UiElements::Label(frame, "Game panel title", titleText, precision ? 17 : 24, UiRole::OnWall,
                                    600, true, true);
    title.SetRichText(false);
    if (precision) title.SetWrap(true);
    // A title longer than its line wraps and shrinks inside its box rather than run under the close
    // cross or out of the top.
    UiElements::FitLabel(title, 14);
    auto& subtitle = UiElements::Label(frame, "Game panel subtitle", subtitleText ? subtitleText : L::Raw(""),
                                       15, UiRole::OnWall, 400, false, true);
    subtitle.SetRichText(false);
    subtitle.SetWrap(true);
    UiElements::TextTint(subtitle, UiRole::OnWall, hooks.HighContrast && hooks.HighContrast() ? 1.0f : 0.72f);
    // 8. Close button, viewport, content and footer.
    IconButton& closeButton = IconButton::Create(
        frame, GlyphKind::Close, [this] { CloseDialog(); }, UiRole::OnWall, false);
    closeButton.GetNode().SetName("Close game panel");
    Node& viewport = UiElements::Rect("Game panel viewport", frame);
    viewport.AddComponent<TouchSurface>().MinimumTarget = false;
    viewport.AddComponent<platform::ui2d::RectClip>();
    Node& content = UiElements::Rect("Game panel content", viewport);
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    content.SetAnchoredPosition({0, 0});
    auto& scroll = viewport.AddComponent<platform::ui2d::ScrollView>();
    scroll.SetContent(&content);
    scroll.SetViewport(&viewport);
    scroll.WheelStep = 28;
    DemandRendering::ObserveScroll(scroll);
    // While more lies below than the viewport shows, its bottom fades and an arrow points down.
    GamePanelScrollCue::Create(viewport, scroll);
    Node& footer = UiElements::Rect("Game panel actions", frame);
    gamePanelContent = Rect(&content);
    gamePanelFooter = Rect(&footer);
    // 9. The layout.
    auto& layout = frame.AddComponent<GamePanelLayout>();
    layout.Device = device;
    layout.Initialize(root, title.GetNode(), subtitle.GetNode(), closeButton.GetNode(), viewport, footer,
                      GamePanelTarget(), &sun, precision);
    if (sectionStyle) layout.SetSectionHeader();
    gamePanelLayout = platform::ui2d::Handle<GamePanelLayout>(&layout);
    // 10. In front of everything.
    root.SetAsLastSibling();
    DemandRendering::RequestFullRate(0.3f);
    return content;
}

void GamePanel::FinishGamePanel(float contentHeight) {
    Node* content = gamePanelContent.Get();
    if (!content) return;
    content->SetSizeDelta({content->SizeDelta().x, std::max(1.0f, contentHeight)});
}

void GamePanel::RestoreBackgroundActions() {
    for (auto& held : backgroundActions)
        if (PrimaryCapsule* capsule = held.Get()) capsule->GetNode().SetActive(true);
    backgroundActions.clear();
}

void GamePanel::CloseDialog() {
    RestoreBackgroundActions();
    DemandRendering::RequestFullRate(0.35f);
    if (hooks.ClearRoutePreview) hooks.ClearRoutePreview();
    Node* open = dialog.Get();
    if (events) events->PanelClosing(open);
    const bool expanded = gamePanelLayout && gamePanelLayout->IsExpanded();
    if (hooks.Closing) hooks.Closing(open && expanded);
    if (open) {
        open->SetActive(false);
        open->Destroy();
    }
    dialog = {};
    gamePanelContent = {};
    gamePanelFooter = {};
    gamePanelLayout = {};
    if (events) events->PanelClosed();
    if (Node* safe = safeRoot.Get()) safe->SetAsLastSibling();
}

float GamePanel::GamePanelWidth() const {
    return gamePanelLayout ? gamePanelLayout->ContentWidth() : 285;
}

float GamePanel::GamePanelTarget() const {
    const Node* safe = safeRoot.Get();
    const platform::ui2d::Canvas* shown = safe ? safe->GetCanvas() : canvas;
    if (!shown) return UiFactory::MinimumTouchTarget(UiFactory::AndroidDensity(), 1);
    return UiFactory::MinimumTouchTarget(*shown);
}

LocalizedTextLabel& GamePanel::GamePanelText(Node& parent, const std::string& name, const UiText& value,
                                             float y, float height, float size, bool heading) {
    auto& label =
        UiElements::Label(parent, name, value, size, UiRole::OnWall, heading ? 600 : 400, heading, true);
    label.SetWrap(true);
    label.SetRichText(false);
    UiElements::Box(label.GetNode(), 0, y, GamePanelWidth(), height);
    return label;
}

TextAction& GamePanel::GamePanelTextAction(Node& parent, const std::string& name, const UiText& value,
                                           Callback pressed, float x, float y, float width, float height) {
    TextAction& action = TextAction::Create(parent, value, std::move(pressed), UiRole::OnWall, 18);
    action.GetNode().SetName(name);
    if (auto* label = action.Label()) UiElements::FitLabel(*label, PanelActionMinimumSize);
    UiElements::Box(action.GetNode(), x, y, width, height);
    return action;
}

UiControl& GamePanel::GamePanelAction(const std::string& name, const UiText& value, Callback pressed,
                                      bool primary, int row) {
    Node& footer = *gamePanelFooter.Get();
    const float W = GamePanelWidth();
    const float T = GamePanelTarget();
    const bool expanded = !gamePanelLayout || gamePanelLayout->IsExpanded();
    if (primary) {
        PrimaryCapsule& capsule = PrimaryCapsule::Create(footer, value, std::move(pressed), std::nullopt, 18);
        capsule.GetNode().SetName(name);
        // On the wall-coloured disc the capsule is drawn in the wall's ink, its label in the wall colour.
        if (Node* visual = capsule.Visual())
            if (Node* shape = visual->FindChild("Capsule"))
                if (auto* fill = shape->GetComponent<Capsule>()) fill->Bind(UiRole::OnWall);
        if (auto* label = capsule.Label()) {
            UiElements::TextTint(*label, UiRole::Wall, 1);
            // Half the strip is narrow for "New ranked game" at 18 pt: the label keeps 8 units off
            // the capsule's ends, takes a second line and only then gets smaller.
            UiElements::FitLabel(*label, PanelActionMinimumSize, 8, 4);
        }
        UiElements::Box(capsule.GetNode(), 0, T * static_cast<float>(row), (W - 16) / 2, T - 12);
        if (!expanded && gamePanelLayout) gamePanelLayout->SetPrecisionAction(capsule.GetNode(), 0);
        return capsule;
    }
    if (!expanded) {
        TextAction& action = GamePanelTextAction(footer, name, value, std::move(pressed), 0, 0, W, T);
        if (auto* label = action.Label())
            label->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
        if (gamePanelLayout) gamePanelLayout->SetPrecisionAction(action.GetNode(), std::clamp(row + 1, 0, 2));
        return action;
    }
    if (row == 0)
        return GamePanelTextAction(footer, name, value, std::move(pressed), (W - 16) / 2 + 16, 0,
                                   (W - 16) / 2, T - 12);
    return GamePanelTextAction(footer, name, value, std::move(pressed), 0, T * static_cast<float>(row), W,
                               T - 12);
}

void GamePanel::GamePanelToggle(const std::string& name, const UiText& text, bool initial,
                                std::function<void(bool)> changed, float y) {
    Node& content = *gamePanelContent.Get();
    const float W = GamePanelWidth();
    const float T = GamePanelTarget();
    auto& label = UiElements::Label(content, name + " label", text, 18, UiRole::OnWall, 600, false, true);
    label.SetRichText(false);
    // A long name ("Завершать ход автоматически") wraps and shrinks rather than run under the switch.
    UiElements::FitLabel(label, PanelActionMinimumSize);
    UiElements::Box(label.GetNode(), 0, y, W - 66, T);
    Switch& toggle = Switch::Create(content, initial, std::move(changed));
    toggle.GetNode().SetName(name);
    toggle.SetSurfaceRole(UiRole::Wall);
    // On the disc: the knob in the wall colour, outline and off knob in the wall's ink blended over it.
    std::vector<UiGraphic*> parts;
    toggle.GetNode().GetComponentsInChildren(parts, true);
    for (UiGraphic* part : parts) {
        const std::string& partName = part->GetNode().Name();
        part->SetSurfaceRole(UiRole::Wall);
        if (partName == "On knob")
            part->Bind(UiRole::Wall);
        else if (partName == "Track outline")
            part->BindOver(UiRole::OnWall, 0.55f);
        else if (partName == "Off knob")
            part->BindOver(UiRole::OnWall, 0.7f);
        else
            part->Bind(UiRole::OnWall);
    }
    UiElements::Box(toggle.GetNode(), W - 44, y + (T - 23) / 2, 44, 23);
    GamePanelDivider(content, y + T - 1);
}

void GamePanel::GamePanelDivider(Node& parent, float y) {
    Hairline& line = UiElements::Shape<Hairline>(parent, "Divider", UiRole::OnWall);
    line.SetSurfaceRole(UiRole::Wall);
    line.BindOver(UiRole::OnWall, 0.18f);
    UiElements::Box(line.GetNode(), 0, y, GamePanelWidth(), 1);
}

ListRow& GamePanel::GamePanelRow(const std::string& name, const UiText& text, Callback pressed, float y) {
    Node& content = *gamePanelContent.Get();
    ListRow& row = ListRow::Create(content, text, std::move(pressed));
    row.GetNode().SetName(name);
    row.SetSurfaceRole(UiRole::Wall);
    if (auto* label = row.Label()) {
        label->SetFontSize(18);
        label->SetWrap(true);
        UiElements::TextTint(*label, UiRole::OnWall, 1);
    }
    if (auto* line = row.Divider()) {
        line->SetSurfaceRole(UiRole::Wall);
        line->BindOver(UiRole::OnWall, 0.18f);
    }
    UiElements::Box(row.GetNode(), 0, y, GamePanelWidth(), GamePanelTarget());
    return row;
}

float GamePanel::LearningHeight(platform::ui2d::TextLabel& label, const UiText& value, float minimum,
                                float padding) {
    const float width = std::max(1.0f, label.GetNode().LocalRect().Width);
    float tallest = 0;
    for (UiLanguage language : {UiLanguage::Russian, UiLanguage::English}) {
        label.SetText(value.Resolve(language));
        tallest = std::max(tallest, label.PreferredHeight(width));
    }
    label.SetText(value.Resolve());
    return std::max(minimum, std::ceil(tallest + padding));
}

InputBar& GamePanel::FormPanel(const std::string& name, const UiText& titleText, const UiText& description,
                               const std::string& fieldName, const UiText& placeholder,
                               const std::string& actionName, const UiText& action,
                               std::function<void(const std::string&)> submit, int contentType, int limit,
                               bool multiline) {
    OpenGamePanel(titleText, UiText(), false, true);
    Node& root = *dialog.Get();
    root.SetName(name);
    const float height = multiline ? 55 : 94;
    auto& explanation =
        GamePanelText(*gamePanelContent.Get(), "Form explanation", description, 0, height, 16, false);
    FinishGamePanel(height);
    InputBar& bar = InputBar::Create(root, placeholder, action, std::move(submit), multiline);
    if (auto* field = bar.Field()) {
        field->GetNode().SetName(fieldName);
        if (limit > 0) field->SetCharacterLimit(limit);
        if (multiline) field->SetLineType(platform::ui2d::LineType::MultiLineNewline);
        // What the field holds picks the keyboard and keeps foreign characters out.
        field->Content = static_cast<platform::ui2d::ContentType>(contentType);
        // The form's sizes: typed text 19 pt, the placeholder 18 pt.
        if (auto* text = field->TextComponent()) text->SetFontSize(19);
        if (Node* hint = field->Placeholder())
            if (auto* label = hint->GetComponent<platform::ui2d::TextLabel>()) label->SetFontSize(18);
    }
    if (auto* capsule = bar.Action()) {
        capsule->GetNode().SetName(actionName);
        // The action shares the footer with Cancel: a long label wraps rather than running into it,
        // keeps clear of the capsule's rounded ends, and a single long word ("Присоединиться") gets
        // smaller instead of splitting.
        if (auto* label = capsule->Label()) {
            label->SetFontSize(16);
            UiElements::FitLabel(*label, FormActionMinimumSize, 8, 4);
        }
    }
    // On the disc the feedback reads OnWall (an error too: Danger would be red on the disc's blue),
    // 15 pt, wrapping from the top-left of the box the form layout gives it.
    bar.FeedbackRole = UiRole::OnWall;
    if (auto* feedback = bar.Feedback()) {
        feedback->SetFontSize(15);
        feedback->SetAutoSize(false, 15, 15);
        feedback->SetWrap(true);
        feedback->SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
        ThemeBinding::Bind(feedback, UiRole::OnWall, 1);
    }
    // The device's soft keyboard for what the field holds (none on a desktop), and its safe edges
    // for the keyboard-up strip.
    if (device)
        if (auto* field = bar.Field()) field->SetSoftKeyboard(device->SoftKeyboardFor(field->Content));
    // The form lays itself out over the keyboard: the field's own keyboard avoidance stays off.
    if (auto* field = bar.Field())
        if (auto* avoidance = field->GetNode().GetComponent<KeyboardInputVisibility>())
            avoidance->SetEnabled(false);
    auto& form = bar.GetNode().AddComponent<SunFormLayout>();
    if (device)
        form.SafeEdges = [device = device] {
            const platform::ScreenRect safe = device->SafeArea();
            return std::pair<float, float>{safe.X, safe.X + safe.Width};
        };
    form.Initialize(bar, explanation.GetNode(), *gamePanelFooter.Get(), placeholder, GamePanelTarget());
    return bar;
}

}  // namespace velmo
