#pragma once
// HomeScreenLayout: the home screen's composition over the 3D board: the wordmark, the primary
// action, the list of game modes, the first run's quick start, the lessons and collection actions,
// the player's corner and the board's home showcase. It knows nothing of sessions or accounts: the
// app fills its texts (SetState) and handles its requests. It lays itself out again late in a frame
// when the canvas, the screen or the safe area changed, and re-colours itself with the theme.
// Main thread only.

#include <array>
#include <string>

#include "common/event.h"
#include "home/home_layout_geometry.h"
#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/ui_types.h"

namespace velmo {

namespace platform {
class IDevice;
}
namespace platform::ui2d {
class Node;
class ScrollView;
}  // namespace platform::ui2d

class BoardView;
class Disc;
class Glyph;
class Hairline;
class IconButton;
class LocalizedTextLabel;
class Ring;
class TextAction;

class HomeScreenLayout final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;

    Event<> MainRequested, RankedRequested, ComputerRequested, HotseatRequested, FriendRequested,
        LearnRequested, CollectionRequested, ProfileRequested, SettingsRequested, QuickStartRequested;

    // Builds the composition under `fullRoot` ("Home composition" stretched over it) and lays it out.
    // The board may be none (tests of the layout alone).
    // `device` gives the safe area (none: the whole screen).
    static HomeScreenLayout& Build(Node* fullRoot, BoardView* board, bool startup, bool firstRun,
                                   const platform::IDevice* device = nullptr);

    // An absent text shows empty. See the home screen for what each one says.
    void SetState(const UiText& main, const UiText& caption, const UiText& rankedDetail,
                  const UiText& difficulty, const UiText& playerName, const UiText& playerStatus);

    void Layout();
    void LayoutText();
    void RefreshInitial();
    void Retint();

    bool FirstRun() const { return firstRun; }
    bool Compact() const { return compactComposition; }
    // The numbers of the last layout.
    const HomeLayoutGeometry& Geometry() const { return geometry; }
    // The first user-perceived character of a name, upper-cased; "?" for a blank name.
    static std::string InitialOf(const std::string& name);

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void CreateElements();
    void Subscribe();
    void Unsubscribe();
    void RefreshTouchPadding();

    platform::ui2d::Handle<Node> full, design, menuViewport, menuContent;
    BoardView* board = nullptr;
    const platform::IDevice* device = nullptr;
    platform::ui2d::Handle<platform::ui2d::ScrollView> menuScroll;
    platform::ui2d::Handle<TextAction> primary, showcase, profile, learning, collection, quickStart;
    platform::ui2d::Handle<IconButton> settings;
    std::array<platform::ui2d::Handle<TextAction>, 4> modes{};
    std::array<platform::ui2d::Handle<LocalizedTextLabel>, 4> details{};
    std::array<platform::ui2d::Handle<Ring>, 4> modeRings{};
    platform::ui2d::Handle<LocalizedTextLabel> wordmark, product, mainCaption, playerName, playerStatus,
        skinName;
    platform::ui2d::Handle<LocalizedTextLabel> profileInitial;
    platform::ui2d::Handle<Disc> playDisc, profileDisc;
    platform::ui2d::Handle<Glyph> playGlyph, learningGlyph, collectionGlyph;
    platform::ui2d::Handle<Hairline> divider;
    bool firstRun = false;
    bool startupPending = false;
    bool initialized = false;
    bool needsLayout = false;
    bool compactComposition = false;
    platform::ui2d::Vec2 previousRootSize{};
    int previousScreenWidth = 0, previousScreenHeight = 0;
    int previousCameraWidth = 0, previousCameraHeight = 0;
    HomeBox previousSafeArea{};
    UiText currentPlayerName;
    float menuLeft = 0, menuRight = 0;
    float heroHeight = 0;
    float targetHeight = 0;
    float designWidth = 0;
    HomeLayoutGeometry geometry{};
    SubscriptionId themeSubscription = 0, languageSubscription = 0;
    bool subscribed = false;
};

}  // namespace velmo
