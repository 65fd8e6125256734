/*
 * Animates the result card and keeps its audit line current. MatchResultPresentation builds the
 * fragments once, then derives every pose from the elapsed time, which OnLateUpdate advances until
 * the effect is over and the component disables itself. ResultAuditObserver subscribes to the
 * session's change event; each change leads to Refresh, which touches the label only when the
 * audit code differs.
 */
#include "game/result_card_view.h"

#include "game/result_card.h"
#include "localisation/l.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "sessions/online_match_controller.h"
#include "ui/demand_rendering.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo {

using platform::ui2d::Node;

void MatchResultPresentation::Initialize(Node& backdrop, bool victory, bool mars, bool panelOnLeft) {
    Node& card = GetNode();
    // An alpha group already on the card is reused, so the fade drives the one the card has.
    alpha = card.Group() ? card.Group() : &card.AddComponent<platform::ui2d::AlphaGroup>();
    reduced = UiMotion::ReduceMotion();
    confetti.emplace(victory, mars, reduced, backdrop.LocalRect().Width, panelOnLeft);
    if (!confetti->Fragments().empty()) {
        // Above the backdrop's first child (the sun disc), below everything after it, the card among them.
        Node& layer = UiElements::Rect("Victory fragments", backdrop);
        UiElements::Stretch(layer);
        layer.SetSiblingIndex(1);
        const auto& fragments = confetti->Fragments();
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            const auto& fragment = fragments[i];
            const std::string name = "Fragment " + std::to_string(i);
            UiGraphic* shape = nullptr;
            if (fragment.Kind == VictoryConfetti::Shape::Disc)
                shape = &UiElements::Shape<Disc>(layer, name, UiRole::OnWall);
            else
                shape = &UiElements::Shape<Triangle>(layer, name, UiRole::SecondaryAccent);
            shape->GetNode().SetSizeDelta({fragment.Size, fragment.Size});
            shape->GetNode().SetAnchoredPosition({fragment.Origin.X, fragment.Origin.Y});
            // One entry per fragment, in the same order: Apply uses the index in this list to look
            // up the fragment's pose and kind.
            particles.emplace_back(shape);
        }
    }
    DemandRendering::RequestFullRate(reduced ? VictoryConfetti::ReducedFullRateSeconds
                                             : VictoryConfetti::FullRateSeconds);
    elapsed = 0;
    // Sets the starting alpha and poses now, without waiting for the first late update.
    Apply(0);
}

float MatchResultPresentation::CardAlpha() const { return alpha ? alpha->Alpha : 1.0f; }

void MatchResultPresentation::Apply(float time) {
    if (!confetti) return;
    if (alpha) alpha->Alpha = confetti->CardAlpha(time);
    const float opacity = VictoryConfetti::FragmentOpacity(time);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        UiGraphic* shape = particles[i].Get();
        // A graphic that is gone is skipped but keeps its slot, so the later indices still match
        // their fragments.
        if (!shape) continue;
        const VictoryConfetti::Pose pose = confetti->PoseAt(static_cast<int>(i), time);
        shape->GetNode().SetAnchoredPosition({pose.Position.X, pose.Position.Y});
        const bool disc = confetti->Fragments()[i].Kind == VictoryConfetti::Shape::Disc;
        // Only triangles are turned; a disc looks the same at any angle.
        if (auto* triangle = dynamic_cast<Triangle*>(shape)) {
            triangle->Rotation = pose.RotationDegrees;
            triangle->SetVerticesDirty();
        }
        shape->Bind(disc ? UiRole::OnWall : UiRole::SecondaryAccent, opacity);
    }
}

void MatchResultPresentation::OnLateUpdate(float unscaledSeconds) {
    elapsed += unscaledSeconds;
    Apply(elapsed);
    // Tested after Apply, so the pose for a time past the end is in place before updates stop.
    if (elapsed > VictoryConfetti::Duration) SetEnabled(false);
}

void ResultAuditObserver::Initialize(OnlineMatchController& source, LocalizedTextLabel& target) {
    session = platform::WeakHandleOf(source);
    label = platform::ui2d::Handle<LocalizedTextLabel>(&target);
    matchId = source.MatchId();
    // The handles and the match id are set before this, since Refresh depends on them. The direct
    // call that follows shows the present state, which may have been reached before the
    // subscription.
    subscription = source.Changed().Subscribe([this] { Refresh(); });
    Refresh();
}

// The callback captures this object, so it is taken off the session's event here. The zero marks
// that no subscription is left, which makes a repeated call harmless.
void ResultAuditObserver::OnDisable() {
    if (OnlineMatchController* source = session.Get(); source && subscription) source->Changed().Unsubscribe(subscription);
    subscription = 0;
}

void ResultAuditObserver::Refresh() {
    OnlineMatchController* source = session.Get();
    LocalizedTextLabel* text = label.Get();
    // If the controller has gone on to another match, this card keeps the last line of its own.
    if (!source || !text || source->MatchId() != matchId) return;
    const std::string code = ResultCard::AuditCode(source->FinalRandomAuditComplete(), source->FinalRandomVerified(),
                                                   source->State() != nullptr, source->IsFinished());
    // The stored code starts empty and AuditCode never returns an empty one, so the first Refresh
    // to get this far always writes the label.
    if (code == stateCode) return;
    stateCode = code;
    L::Set(*text, ResultCard::AuditText(code));
    text->SetFont(text->Family(), ResultCard::AuditWeight(code));
    UiElements::TextTint(*text, UiRole::OnWall, ResultCard::AuditOpacity(code));
    DemandRendering::RequestFullRate(0.2f);
}

}  // namespace velmo
