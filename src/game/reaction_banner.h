#pragma once
// ReactionBanner: one speech bubble over the game screen that shows a reaction: the player's own at
// the bottom centre, the opponent's at the top centre. It slides and fades in over 0.16 s, holds for
// 5 s of real time, fades out over 0.18 s and hides; a new reaction restarts the sequence. While the
// reactions panel is open the HUD fits both banners into the free space beside the panel, shrinking
// them (never growing) to fit. The presentation is stepped late in every frame from the time of
// Show, so it carries on when the HUD moves the banners beside the panel and back. Box coordinates are (x, y,
// width, height) from the bubble's top-left corner, y downward. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "ui/glyph.h"

namespace velmo {

namespace platform::ui2d {
class AlphaGroup;
class Node;
}  // namespace platform::ui2d

class LocalizedTextLabel;

class ReactionBanner final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;

    static constexpr float Width = 242;
    static constexpr float Height = 49;
    static constexpr float Inset = 5;  // from the safe area's bottom (own) or top (opponent) edge
    static constexpr float SlideDistance = 7;
    static constexpr double InSeconds = 0.16;
    static constexpr double HoldSeconds = 5;
    static constexpr double OutSeconds = 0.18;

    // A new hidden banner under the safe-area rectangle.
    static ReactionBanner& Create(Node& safe, bool own);
    // The symbol drawn beside a reaction's phrase.
    static GlyphKind Symbol(std::string_view id);
    // The phrase of a reaction id, from the catalogue.
    static UiText PhraseText(std::string_view id);

    // Shows the reaction with its speaker line and starts the presentation again.
    void Show(const std::string& id, const UiText& speaker);
    void Hide();
    // Fits the banner beside the reactions panel's frame; none restores the centred place.
    void FitBeside(Node* frame);
    void Place();
    // Applies the presentation's pose for the time since Show; hides the banner once it is over.
    void Present();

    bool Own() const { return own; }
    bool Showing() const;
    Node* Body() const { return body.Get(); }
    LocalizedTextLabel* Phrase() const { return phrase.Get(); }
    LocalizedTextLabel* Speaker() const { return sender.Get(); }
    float Opacity() const;

    // Where the bubble sits in the free span [a, c] of its parent (x from the parent's left edge): the
    // centre's offset from the parent's centre and the uniform scale. edge is the panel frame's
    // inner edge in the same space, none without a panel; left says the panel is on the left.
    struct Fit {
        float X = 0;
        float Scale = 1;
    };
    static Fit FitSpan(float a, float c, std::optional<float> edge, bool left);
    // The presentation at `elapsed` seconds after Show: the bubble's opacity, its vertical offset
    // (canvas units, y upward) and whether it is still shown.
    struct Pose {
        float Opacity = 0;
        float Offset = 0;
        bool Visible = false;
    };
    static Pose PoseAt(double elapsed, bool own, bool reduceMotion);

    void OnLateUpdate(float unscaledSeconds) override;

private:
    void Apply(const Pose& pose);
    std::optional<double> Now() const;

    platform::ui2d::Handle<Node> body;
    platform::ui2d::Handle<Node> pickerFrame;
    platform::ui2d::Handle<LocalizedTextLabel> sender;
    platform::ui2d::Handle<LocalizedTextLabel> phrase;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> group;
    platform::ui2d::Handle<Glyph> glyph;
    bool own = false;
    bool fitted = false;            // a picker frame was given (it may have gone since)
    std::optional<double> shownAt;  // real time of the last Show while presenting
};

}  // namespace velmo
