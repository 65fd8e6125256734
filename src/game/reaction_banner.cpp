/*
 * Builds a speech bubble for a reaction and steps its slide, hold and fade from the real time at
 * which it was shown. Show fills in the symbol and texts and stamps shownAt; from then on
 * OnLateUpdate calls Present, which turns the elapsed time into a pose with PoseAt and writes it
 * with Apply until the pose is no longer visible. Place works on the root node and the pose on the
 * speech child, so fitting beside the panel and sliding do not overwrite each other.
 */
#include "game/reaction_banner.h"

#include <algorithm>
#include <cmath>

#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo {

using platform::ui2d::AlphaGroup;
using platform::ui2d::Handle;
using platform::ui2d::Node;

namespace {

// Smoothstep with t held to 0..1: flat at both ends, so movement starts and stops softly. For t =
// 0.25 it gives 0.0625 * 2.5 = 0.156.
float Smooth(double t) {
    const double s = std::clamp(t, 0.0, 1.0);
    return static_cast<float>(s * s * (3 - 2 * s));
}

// Interface tweens are cut to 0.1 s under reduced motion.
double Tween(double seconds, bool reduceMotion) {
    return reduceMotion ? std::min(seconds, 0.1) : seconds;
}

}  // namespace

GlyphKind ReactionBanner::Symbol(std::string_view id) {
    if (id == "hello") return GlyphKind::Wave;
    if (id == "good_luck") return GlyphKind::Luck;
    if (id == "nice_move") return GlyphKind::Spark;
    if (id == "thanks") return GlyphKind::Heart;
    if (id == "good_game") return GlyphKind::FinishFlag;
    return GlyphKind::Chat;
}

UiText ReactionBanner::PhraseText(std::string_view id) {
    const std::string key = "social.reaction." + std::string(id);
    return L::T(key);
}

ReactionBanner& ReactionBanner::Create(Node& safe, bool own) {
    Node& root = UiElements::Rect(own ? "Your reaction" : "Opponent reaction", safe);
    // Anchors and pivot share the same edge point, so shrinking the root in Place pulls it towards
    // that edge and leaves the inset as it is.
    const platform::ui2d::Vec2 corner = own ? platform::ui2d::Vec2(0.5f, 0) : platform::ui2d::Vec2(0.5f, 1);
    root.SetAnchors(corner, corner);
    root.SetPivot(corner);
    root.SetSizeDelta({Width, Height});
    root.SetAnchoredPosition({0, own ? Inset : -Inset});
    ReactionBanner& banner = root.AddComponent<ReactionBanner>();
    banner.own = own;

    Node& speech = UiElements::Rect("Speech", root);
    UiElements::Stretch(speech);
    AlphaGroup& alpha = speech.AddComponent<AlphaGroup>();
    // The bubble lies over the game screen, so touches must pass through it.
    alpha.BlocksTouches = false;
    alpha.Interactable = false;
    alpha.Alpha = 0;
    banner.body = Handle<Node>(&speech);
    banner.group = Handle<AlphaGroup>(&alpha);

    const UiRole surface = own ? UiRole::Paper : UiRole::Wall;
    const UiRole ink = own ? UiRole::Ink : UiRole::OnWall;
    Capsule& background = UiElements::Shape<Capsule>(speech, "Speech background", surface);
    background.Radius = 14;
    UiElements::Stretch(background.GetNode());
    Capsule& outline = UiElements::Shape<Capsule>(speech, "Speech outline", surface);
    outline.Radius = 14;
    outline.Outline = 1.4f;
    outline.SetSurfaceRole(surface);
    outline.BindOver(ink, 0.65f);
    outline.Refresh();
    UiElements::Stretch(outline.GetNode());

    Glyph& symbol = UiElements::Shape<Glyph>(speech, "Reaction symbol", ink);
    UiElements::Box(symbol.GetNode(), 12, 10, 29, 29);
    banner.glyph = Handle<Glyph>(&symbol);

    LocalizedTextLabel& speaker = UiElements::Label(speech, "Speaker", UiText(), 13, ink, 600, false, true);
    speaker.SetRichText(false);
    speaker.SetOverflow(platform::TextOverflow::Ellipsis);
    UiElements::Box(speaker.GetNode(), 52, 3, 179, 16);
    banner.sender = Handle<LocalizedTextLabel>(&speaker);

    LocalizedTextLabel& words = UiElements::Label(speech, "Phrase", UiText(), 23, ink, 600, true, true);
    words.SetRichText(false);
    words.SetAutoSize(true, 18, 23);
    UiElements::Box(words.GetNode(), 51, 16, 181, 29);
    banner.phrase = Handle<LocalizedTextLabel>(&words);

    // The speech child is switched off, not the root, which carries this component and its late
    // update.
    speech.SetActive(false);
    return banner;
}

bool ReactionBanner::Showing() const {
    return body && body->ActiveSelf();
}

float ReactionBanner::Opacity() const {
    return group ? group->Alpha : 0;
}

void ReactionBanner::Show(const std::string& id, const UiText& speaker) {
    Node* speech = body.Get();
    if (!speech) return;
    speech->SetActive(true);
    Place();
    if (Glyph* symbol = glyph.Get()) {
        symbol->Kind = Symbol(id);
        symbol->Refresh();
    }
    if (LocalizedTextLabel* line = sender.Get()) L::Set(*line, speaker);
    if (LocalizedTextLabel* words = phrase.Get()) L::Set(*words, PhraseText(id));
    // A new reaction starts the sequence again, whatever step the last one had reached.
    shownAt = Now();
    // With a clock, Present draws the first pose at once. Without one shownAt stays empty, so
    // Present does nothing and the bubble remains until Hide.
    if (shownAt)
        Present();
    else
        Apply(PoseAt(InSeconds, own, UiMotion::ReduceMotion()));  // no clock: shown at rest
}

void ReactionBanner::Hide() {
    shownAt.reset();
    if (group) group->Alpha = 0;
    if (Node* speech = body.Get()) speech->SetActive(false);
}

std::optional<double> ReactionBanner::Now() const {
    const platform::ui2d::Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->Clock()) return std::nullopt;
    return canvas->Clock()->RealtimeSinceStartup();
}

ReactionBanner::Pose ReactionBanner::PoseAt(double elapsed, bool own, bool reduceMotion) {
    const double in = Tween(InSeconds, reduceMotion);
    const double out = Tween(OutSeconds, reduceMotion);
    // Offsets count upward, so the own bubble rises from 7 below its place and the opponent's
    // drops from 7 above; reduced motion keeps the fade without the slide.
    const float d = reduceMotion ? 0.0f : (own ? -SlideDistance : SlideDistance);
    Pose pose;
    if (elapsed < in) {
        const float t = Smooth(elapsed / in);
        pose.Opacity = t;
        pose.Offset = (1 - t) * d;
        pose.Visible = true;
    } else if (elapsed < in + HoldSeconds) {
        pose.Opacity = 1;
        pose.Visible = true;
    } else if (elapsed < in + HoldSeconds + out) {
        pose.Opacity = 1 - Smooth((elapsed - in - HoldSeconds) / out);
        pose.Visible = true;
    }
    return pose;
}

void ReactionBanner::Apply(const Pose& pose) {
    if (group) group->Alpha = pose.Opacity;
    if (Node* speech = body.Get()) {
        speech->SetAnchoredPosition({0, pose.Offset});
        if (!pose.Visible) speech->SetActive(false);
    }
}

void ReactionBanner::Present() {
    if (!shownAt) return;
    const std::optional<double> now = Now();
    if (!now) return;
    const bool reduced = UiMotion::ReduceMotion();
    const double elapsed = *now - *shownAt;
    const Pose pose = PoseAt(elapsed, own, reduced);
    Apply(pose);
    if (!pose.Visible) {
        shownAt.reset();
        return;
    }
    // Nothing moves while the bubble holds.
    const double holdStart = Tween(InSeconds, reduced);
    if (elapsed < holdStart || elapsed >= holdStart + HoldSeconds) DemandRendering::RequestFullRate(0.1f);
}

// Needs a <= c. For a span of 0 to 400 and a left panel ending at 200, a moves to 210: the centre
// goes from 200 to 305, so X is 105, and Scale is (190 - 8) / 242 = 0.75. An edge outside the span
// is held to it, and a span of 8 or less gives scale 0.
ReactionBanner::Fit ReactionBanner::FitSpan(float a, float c, std::optional<float> edge, bool left) {
    const float middle = (a + c) / 2;
    if (edge) {
        if (left)
            a = std::clamp(*edge + 10, a, c);
        else
            c = std::clamp(*edge - 10, a, c);
    }
    Fit fit;
    fit.X = (a + c) / 2 - middle;
    fit.Scale = std::clamp((c - a - 8) / Width, 0.0f, 1.0f);
    return fit;
}

void ReactionBanner::FitBeside(Node* frame) {
    pickerFrame = Handle<Node>(frame);
    fitted = frame != nullptr;
    Place();
}

void ReactionBanner::Place() {
    Node& node = GetNode();
    Node* parent = node.Parent();
    if (!parent) return;
    const auto extent = parent->LocalRect();
    const bool left = GamePreferences::PanelLeft();
    std::optional<float> edge;
    if (Node* frame = pickerFrame.Get()) {
        // The panel frame's inner edge, in the parent's space.
        const auto screen = frame->ScreenRect();
        const float x = left ? screen.XMax() : screen.XMin();
        edge = parent->ScreenToLocal({x, screen.Y + screen.Height / 2}).x;
    }
    const Fit fit = FitSpan(extent.XMin(), extent.XMax(), edge, left);
    const platform::ui2d::Vec2 position(fit.X, own ? Inset : -Inset);
    const platform::ui2d::Vec2 moved = position - node.AnchoredPosition();
    // Place runs each frame beside an open panel, so differences below about 0.00001 units are not
    // written to the node.
    if (moved.x * moved.x + moved.y * moved.y >= 1e-10f) node.SetAnchoredPosition(position);
    const float current = node.LocalScale().x;
    if (std::abs(fit.Scale - current) > 1e-6f * std::max(std::abs(current), 1e-6f))
        node.SetLocalScale({fit.Scale, fit.Scale});
}

void ReactionBanner::OnLateUpdate(float) {
    Present();
    // Followed each frame while the panel's frame lives, as it may move. Once it is gone the
    // banner keeps its last place until Place runs again, and that call centres it.
    if (fitted && pickerFrame) Place();
}

}  // namespace velmo
