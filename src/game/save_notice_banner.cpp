/*
 * Shows a short notice at the top of the screen when saving fails or works again. Create builds it
 * hidden, Show fills in the texts and records the start time, and each late update calls Present,
 * which works out the opacity from the time passed and calls Hide at the end. An empty shownAt
 * means that no timing is running, and Present then does nothing.
 */
#include "game/save_notice_banner.h"

#include <algorithm>

#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "ui/demand_rendering.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo {

using platform::ui2d::AlphaGroup;
using platform::ui2d::Handle;

// Problem::None stands for the recovery notice. The failures share one title and are told apart by
// Detail.
UiText SaveNoticeBanner::Title(Problem problem) {
    return L::T(problem == Problem::None ? "play.save_restored" : "play.save_failed");
}

UiText SaveNoticeBanner::Detail(Problem problem) {
    switch (problem) {
        case Problem::None:
            return UiText();
        case Problem::DiskFull:
            return L::T("play.save_failed_full");
        case Problem::NotAllowed:
            return L::T("play.save_failed_denied");
        case Problem::PathTaken:
            return L::T("play.save_failed_taken");
        case Problem::Unknown:
            break;
    }
    return L::T("play.save_failed_other");
}

// Fades in, holds at 1 and fades out over the same time as the fade-in. With a fade of 0.2 s and a
// hold of 3 s, 0.1 s gives 0.5, 3.3 s gives 0.5 again, and from 3.4 s on the result is 0. Reduced
// motion keeps the fades but limits each to 0.1 s.
float SaveNoticeBanner::OpacityAt(double elapsed, double holdSeconds, bool reduceMotion) {
    const double fade = reduceMotion ? std::min(FadeSeconds, 0.1) : FadeSeconds;
    if (elapsed < 0) return 0;
    if (elapsed < fade) return static_cast<float>(elapsed / fade);
    if (elapsed < fade + holdSeconds) return 1;
    if (elapsed < 2 * fade + holdSeconds) return static_cast<float>(1 - (elapsed - fade - holdSeconds) / fade);
    return 0;
}

SaveNoticeBanner& SaveNoticeBanner::Create(Node& safe) {
    Node& root = UiElements::Rect("Save notice", safe);
    // Anchor and pivot both sit at the top centre, so the negative offset below moves the notice
    // down from the edge by Inset.
    root.SetAnchors({0.5f, 1}, {0.5f, 1});
    root.SetPivot({0.5f, 1});
    root.SetSizeDelta({Width, Height});
    root.SetAnchoredPosition({0, -Inset});
    SaveNoticeBanner& banner = root.AddComponent<SaveNoticeBanner>();

    // Everything visible hangs under this child. Hiding switches off the card alone, while the
    // root that carries the banner component stays active.
    Node& card = UiElements::Rect("Save notice card", root);
    UiElements::Stretch(card);
    AlphaGroup& alpha = card.AddComponent<AlphaGroup>();
    // The notice lies over other content, so it must not take touches meant for what is beneath
    // it.
    alpha.BlocksTouches = false;
    alpha.Interactable = false;
    alpha.Alpha = 0;
    banner.body = Handle<Node>(&card);
    banner.group = Handle<AlphaGroup>(&alpha);

    Capsule& background = UiElements::Shape<Capsule>(card, "Save notice background", UiRole::Wall);
    background.Radius = 16;
    UiElements::Stretch(background.GetNode());
    Capsule& outline = UiElements::Shape<Capsule>(card, "Save notice outline", UiRole::Wall);
    outline.Radius = 16;
    outline.Outline = 1.4f;
    outline.SetSurfaceRole(UiRole::Wall);
    outline.BindOver(UiRole::OnWall, 0.65f);
    outline.Refresh();
    UiElements::Stretch(outline.GetNode());

    // Both labels start empty; Show supplies their text and sets the title's box, which depends on
    // the kind of notice.
    LocalizedTextLabel& heading =
        UiElements::Label(card, "Save notice title", UiText(), 20, UiRole::OnWall, 600, true, true);
    heading.SetRichText(false);
    heading.SetAutoSize(true, 16, 20);
    banner.title = Handle<LocalizedTextLabel>(&heading);

    LocalizedTextLabel& reason =
        UiElements::Label(card, "Save notice detail", UiText(), 15, UiRole::OnWall, 400, false, true);
    reason.SetRichText(false);
    reason.SetWrap(true);
    reason.SetAutoSize(true, 12, 15);
    reason.SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Top);
    UiElements::Box(reason.GetNode(), 18, 31, Width - 36, 38);
    banner.detail = Handle<LocalizedTextLabel>(&reason);

    card.SetActive(false);
    return banner;
}

bool SaveNoticeBanner::Showing() const {
    // True from Show until Hide, the fades included, even while the opacity is still 0.
    return body && body->ActiveSelf();
}

float SaveNoticeBanner::Opacity() const {
    return group ? group->Alpha : 0;
}

// A call while a notice is up replaces its texts and starts the timing again from the fade-in.
// With the card gone it does nothing.
void SaveNoticeBanner::Show(Problem problem) {
    Node* card = body.Get();
    if (!card) return;
    card->SetActive(true);
    const bool recovery = problem == Problem::None;
    hold = recovery ? RecoveryHoldSeconds : FailureHoldSeconds;
    if (LocalizedTextLabel* line = title.Get()) {
        L::Set(*line, Title(problem));
        line->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
        // Alone, the title takes the card's middle; above a reason, its upper part.
        UiElements::Box(line->GetNode(), 18, recovery ? 0 : 6, Width - 36, recovery ? Height : 26);
    }
    if (LocalizedTextLabel* line = detail.Get()) {
        L::Set(*line, Detail(problem));
        // A recovery has no reason to give, so the line is switched off; a later failure switches
        // it on again.
        line->GetNode().SetActive(!recovery);
    }
    // With a clock, Present sets the opening opacity at once, replacing whatever an earlier notice
    // left. Without one, shownAt stays empty and the notice remains until Hide is called.
    shownAt = Now();
    if (shownAt)
        Present();
    else if (group)
        group->Alpha = 1;  // no clock: shown at rest
}

void SaveNoticeBanner::Hide() {
    // Clearing the start time keeps the following late updates from raising the opacity of a
    // hidden card.
    shownAt.reset();
    if (group) group->Alpha = 0;
    if (Node* card = body.Get()) card->SetActive(false);
}

std::optional<double> SaveNoticeBanner::Now() const {
    const platform::ui2d::Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->Clock()) return std::nullopt;
    return canvas->Clock()->RealtimeSinceStartup();
}

void SaveNoticeBanner::Present() {
    if (!shownAt) return;
    const std::optional<double> now = Now();
    if (!now) return;
    const bool reduced = UiMotion::ReduceMotion();
    const double elapsed = *now - *shownAt;
    const float opacity = OpacityAt(elapsed, hold, reduced);
    if (group) group->Alpha = opacity;
    // Has to be the same fade that OpacityAt uses, so that the card is switched off just when its
    // opacity has reached 0.
    const double fade = reduced ? std::min(FadeSeconds, 0.1) : FadeSeconds;
    if (elapsed >= 2 * fade + hold) {
        Hide();
        // Requested after Hide as well, so that the screen is drawn once more without the card.
        DemandRendering::RequestFullRate(0.1f);
        return;
    }
    // Nothing moves while the card holds.
    if (elapsed < fade || elapsed >= fade + hold) DemandRendering::RequestFullRate(0.1f);
}

void SaveNoticeBanner::OnLateUpdate(float) {
    Present();
}

}  // namespace velmo
