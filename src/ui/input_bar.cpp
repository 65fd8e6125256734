/*
 * Assembles a text field, a submit capsule, a feedback line and a second submit button for the
 * keyboard, then keeps them consistent. The capsule submits through the KeyboardFormAction, whose
 * callback raises Submitted with the field's current text. While the bar is enabled it recolours
 * the caret and selection on theme changes. Each late update hides the capsule while the
 * keyboard's button is showing.
 */
#include "ui/input_bar.h"

#include "localisation/l.h"
#include "ui/demand_rendering.h"
#include "ui/form_input_field.h"
#include "ui/input_dock_target.h"
#include "ui/keyboard_form_action.h"
#include "ui/keyboard_input_visibility.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/theme_binding.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::TextAlignH;
using platform::TextAlignV;
using platform::ui2d::Handle;
using platform::ui2d::Node;

InputBar& InputBar::Create(Node& parent, const UiText& placeholder, const UiText& actionText,
                           std::function<void(const std::string&)> submit, bool multiline) {
    Node& rect = UiElements::Rect("InputBar", parent);
    InputBar& bar = rect.AddComponent<InputBar>();

    Node& input = UiElements::Rect("Input", rect);
    input.SetAnchors({0, 0}, {1, 1});
    // Leaves 32 units below for the 28-high feedback line and 204 at the right for the 180-wide
    // capsule plus a gap of 24.
    input.SetOffsetMin({0, 32});
    input.SetOffsetMax({-204, 0});
    TouchSurface& surface = input.AddComponent<TouchSurface>();
    FormInputField& field = input.AddComponent<FormInputField>();
    field.SetTargetGraphic(&surface);
    field.RestoreOnEscape = false;
    field.SetLineType(multiline ? platform::ui2d::LineType::MultiLineNewline
                                : platform::ui2d::LineType::SingleLine);
    field.SetCharacterLimit(multiline ? 2000 : 254);
    field.SelectAllOnFocus = false;
    field.CaretWidth = 2;
    bar.field = Handle<FormInputField>(&field);

    Node& viewport = UiElements::Rect("Text viewport", input);
    UiElements::Stretch(viewport);
    viewport.SetOffsetMin({12, 8});
    viewport.SetOffsetMax({-12, -8});
    // Clips text that runs past the padded viewport, as a long single line does because it does
    // not wrap.
    viewport.AddComponent<platform::ui2d::RectClip>();
    field.SetTextViewport(&viewport);

    const TextAlignV vertical = multiline ? TextAlignV::Top : TextAlignV::Midline;
    auto& text = UiElements::Label(viewport, "Text", L::Raw(""), 22, UiRole::Ink, 400, false, false);
    UiElements::Stretch(text.GetNode());
    // The player's text is shown literally, so typed markup appears as characters instead of
    // changing the style.
    text.SetRichText(false);
    text.SetWrap(multiline);
    text.SetAlignment(TextAlignH::Left, vertical);
    field.SetTextComponent(&text);

    auto& hint = UiElements::Label(viewport, "Placeholder", placeholder, 22, UiRole::Muted, 400, false, true);
    UiElements::Stretch(hint.GetNode());
    hint.SetRichText(false);
    hint.SetWrap(multiline);
    hint.SetAlignment(TextAlignH::Left, vertical);
    field.SetPlaceholder(&hint.GetNode());

    Hairline& underline = UiElements::Shape<Hairline>(input, "Underline", UiRole::Accent);
    underline.GetNode().SetAnchors({0, 0}, {1, 0});
    underline.GetNode().SetSizeDelta({0, 1.5f});

    auto& visibility = input.AddComponent<KeyboardInputVisibility>();
    visibility.Initialize(&field);

    // The callbacks below capture this handle, not the bar itself, and test it on each call, so
    // they do nothing once it yields null.
    Handle<InputBar> self(&bar);
    PrimaryCapsule& capsule = PrimaryCapsule::Create(
        rect, actionText,
        [self] {
            // The binding is assigned further down, after the form exists; a press with no binding
            // is ignored.
            if (InputBar* b = self.Get(); b && b->binding.Get()) b->binding.Get()->Submit();
        },
        std::nullopt, 22);
    capsule.Rect().SetAnchors({1, 1}, {1, 1});
    capsule.Rect().SetPivot({1, 1});
    capsule.Rect().SetAnchoredPosition({0, 0});
    capsule.Rect().SetSizeDelta({180, 72});
    bar.originalAction =
        Handle<platform::ui2d::AlphaGroup>(&capsule.Rect().AddComponent<platform::ui2d::AlphaGroup>());
    bar.action = Handle<PrimaryCapsule>(&capsule);

    auto& line = UiElements::Label(rect, "Feedback", L::Raw(""), 18, UiRole::Muted, 400, false, true);
    line.SetRichText(false);
    line.GetNode().SetAnchors({0, 0}, {1, 0});
    line.GetNode().SetPivot({0.5f, 0});
    line.GetNode().SetAnchoredPosition({0, 0});
    line.GetNode().SetSizeDelta({-24, 28});
    bar.feedback = Handle<LocalizedTextLabel>(&line);

    // A child of the input, anchored to its top right corner. It repeats the capsule's text, and
    // its active state decides in OnLateUpdate which of the two buttons is visible.
    Node& dock = UiElements::Rect("Keyboard submit", input);
    dock.SetAnchors({1, 1}, {1, 1});
    dock.SetPivot({1, 1});
    Capsule& dockCapsule = UiElements::Shape<Capsule>(dock, "Capsule", UiRole::Accent);
    UiElements::Stretch(dockCapsule.GetNode());
    dockCapsule.SetRaycastTarget(true);
    auto& dockLabel = UiElements::Label(dock, "Label", actionText, 20, UiRole::OnWall, 600, false, true);
    UiElements::Stretch(dockLabel.GetNode());
    dockLabel.SetAlignment(TextAlignH::Center, TextAlignV::Midline);

    KeyboardFormAction& form = input.AddComponent<KeyboardFormAction>();
    form.MinimumDockWidth = 180;
    form.Initialize(
        &field,
        [self] {
            const InputBar* b = self.Get();
            const PrimaryCapsule* c = b ? b->action.Get() : nullptr;
            // Submission is tied to the capsule's state, so making the capsule non-interactable
            // also turns off the form's permission to submit.
            return c && c->IsActiveAndEnabled() && c->IsInteractable();
        },
        [self] {
            if (InputBar* b = self.Get(); b && b->field.Get()) b->Submitted.Raise(b->field.Get()->Text());
        },
        &dock);
    bar.binding = Handle<KeyboardFormAction>(&form);
    dockCapsule.GetNode().AddComponent<InputDockTarget>().Initialize(&form);

    // An empty function is not subscribed, and callers can still add their own listeners to
    // Submitted.
    if (submit) bar.Submitted.Subscribe(std::move(submit));
    // A Retint that ran before the field handle was set returned without colouring anything, so
    // the colours are applied again here.
    bar.Retint();
    return bar;
}

void InputBar::SetFeedback(const UiText& text, bool error) {
    LocalizedTextLabel* line = feedback.Get();
    if (!line) return;
    L::Set(*line, text);
    // Binding a role instead of setting a colour lets the line follow later skin changes; each
    // call replaces the choice between the error and the normal role.
    ThemeBinding::Bind(line, error ? FeedbackErrorRole() : FeedbackRole, 1);
    DemandRendering::RequestFullRate(0.2f);
}

void InputBar::Retint() {
    FormInputField* input = field.Get();
    if (!input) return;
    const UiPalette& palette = UiTheme::Palette();
    input->CaretColor = palette.Ink();
    UiColor selection = palette.Accent();
    // A quarter of the accent's opacity keeps selected text readable through the highlight.
    selection.a = 0.25f;
    input->SelectionColor = selection;
}

void InputBar::OnEnable() {
    // Zero stands for no subscription, so enabling twice does not subscribe twice. The callback
    // captures this, which is why OnDisable has to unsubscribe.
    if (themeSubscription == 0) themeSubscription = UiTheme::Changed().Subscribe([this] { Retint(); });
    Retint();
}

void InputBar::OnDisable() {
    if (themeSubscription != 0) UiTheme::Changed().Unsubscribe(themeSubscription);
    themeSubscription = 0;
}

void InputBar::OnLateUpdate(float) {
    platform::ui2d::AlphaGroup* group = originalAction.Get();
    if (!group) return;
    const KeyboardFormAction* form = binding.Get();
    const platform::ui2d::Node* dock = form ? form->Dock() : nullptr;
    const bool docked = dock && dock->ActiveSelf();
    // The capsule is made transparent and untouchable but stays active: the form's permission
    // check requires it to be active and enabled, so deactivating it would block the docked button
    // as well.
    group->Alpha = docked ? 0.0f : 1.0f;
    group->BlocksTouches = !docked;
}

}  // namespace velmo
