/*
 * Turns one page size into boxes for both columns and the footer, asking the caption and the body
 * for their height at the column width first. Initialize must run once the page's parts exist,
 * since it stores handles to them and does the first pass itself. Each pass records the size it
 * used, and OnLateUpdate compares the node with that record, so an unchanged page costs no new
 * layout.
 */
#include "screens/learning/rulebook_page_layout.h"

#include <algorithm>

#include "localisation/game_locale.h"
#include "ui/demand_rendering.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

void RulebookPageLayout::Initialize(Node& illustrationRect, Node& diagramRect,
                                    platform::ui2d::TextLabel& captionLabel, Node& readingRect,
                                    Node& scrollContent, platform::ui2d::TextLabel& body, Node& footerRect,
                                    Node& nextButton, Node& exercisesButton, float touchTarget) {
    illustration = NodeHandle(&illustrationRect);
    diagram = NodeHandle(&diagramRect);
    caption = TextHandle(&captionLabel);
    reading = NodeHandle(&readingRect);
    content = NodeHandle(&scrollContent);
    text = TextHandle(&body);
    footer = NodeHandle(&footerRect);
    next = NodeHandle(&nextButton);
    exercises = NodeHandle(&exercisesButton);
    target = touchTarget;
    Layout();
}

void RulebookPageLayout::Layout() {
    const auto rect = GetNode().LocalRect();
    size = {rect.Width, rect.Height};
    const float W = size.x, H = size.y;
    // 1. Two columns above the footer.
    const float cw = std::max(100.0f, (W - 30) / 2);
    // Keeps 12 units between columns and footer: a height of 600 with a target of 72 gives 516.
    const float ph = std::max(160.0f, H - target - 12);
    // 2. The diagram gives the caption the room it needs.
    if (auto* n = illustration.Get()) UiElements::Box(*n, 0, 0, cw, ph);
    float ch = 58;
    if (auto* c = caption.Get()) {
        // The caption is measured first because the diagram gets the rest: a preferred height of
        // 70 makes 78, and from 516 the diagram keeps 426.
        ch = std::max(58.0f, c->PreferredHeight(cw) + 8);
        UiElements::Box(c->GetNode(), 0, ph - ch, cw, ch);
    }
    if (auto* d = diagram.Get()) UiElements::Box(*d, 0, 0, cw, std::max(100.0f, ph - ch - 12));
    // 3. The text column scrolls when the chapter is longer than the page.
    if (auto* r = reading.Get()) UiElements::Box(*r, cw + 30, 0, cw, ph);
    if (auto* b = text.Get()) {
        // A short chapter still fills the column, and the scroll content gets the same height as
        // the text so that its end can be reached.
        const float height = std::max(ph, b->PreferredHeight(cw - 8) + 12);
        if (auto* c = content.Get()) c->SetSizeDelta({c->SizeDelta().x, height});
        UiElements::Box(b->GetNode(), 0, 0, cw - 8, height);
    }
    // 4. The footer.
    if (auto* f = footer.Get()) UiElements::Box(*f, 0, H - target, W, target);
    if (auto* n = next.Get()) UiElements::Box(*n, 0, 6, std::min(cw, 250.0f), target - 12);
    if (auto* e = exercises.Get()) UiElements::Box(*e, cw + 30, 0, cw, target);
    dirty = false;
    DemandRendering::RequestFullRate(0.2f);
}

void RulebookPageLayout::OnLateUpdate(float) {
    const auto rect = GetNode().LocalRect();
    const float dx = rect.Width - size.x, dy = rect.Height - size.y;
    if (dirty || dx * dx + dy * dy >= 1e-10f) Layout();
}

void RulebookPageLayout::OnEnable() {
    // Language changes are not heard while disabled, so the next late update measures the texts
    // again.
    dirty = true;
    if (!subscribed) {
        languageSubscription = GameLocale::Changed().Subscribe([this] { Invalidate(); });
        subscribed = true;
    }
}

void RulebookPageLayout::OnDisable() {
    if (subscribed) GameLocale::Changed().Unsubscribe(languageSubscription);
    subscribed = false;
}

}  // namespace velmo
