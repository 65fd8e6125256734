// Screen navigation: NewScreen, the one way every screen change goes.
#include <algorithm>

#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "shell/section_flow.h"
#include "shell/section_shell.h"
#include "shell/velmo_app.h"
#include "sound/velmo_audio.h"
#include "ui/demand_rendering.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/safe_area.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/theme_catalog.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

Node& StretchedRect(const std::string& name, Node& parent) {
    Node& node = UiElements::Rect(name, parent);
    UiElements::Stretch(node);
    return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// NewScreen

void VelmoApp::NewScreen(ScreenId id) {
    const std::string name(ScreenName(id));
    // 1. Diagnostics of the player's first steps.
    if (diagnostics) {
        if (id == ScreenId::Collection) diagnostics->Observe("appearance");
        if (id == ScreenId::Game && !(TrainingIsActive() && Training->IsLesson()))
            diagnostics->Observe("first_action");
    }
    // 2. Whatever the old screen was about to do stops.
    RequestFullRate(0.35f);
    CancelTurnFinisher();
    pendingWinSound = false;
    if (audioFeedback) audioFeedback->StopResult();
    // 3. The board lets go of gestures, previews and presentations.
    if (Board) {
        Board->CancelPointerGesture();
        Board->SetRoutePreview(nullptr);
        Board->CancelPresentation(true);
    }
    // 4. The panel and the focus.
    CloseDialog();
    if (platform.Canvas) platform.Canvas->SetSelected(nullptr);
    // 5. The old screen fades out; the HUD goes.
    if (auto* old = currentScreenRoot.Get()) old->Retire();
    currentScreenRoot = {};
    if (hud) DisposeHud();
    hud.reset();
    // 6. The theme of the screen, the previewed skin first.
    const BoardSkin themeSkin = previewSkin.value_or(skin);
    if (ui) ui->SetTheme(ThemeCatalog::Get(themeSkin));
    CurrentScreen = id;
    UiTheme::Set(themeSkin);
    // 7. Sleep follows the screen.
    RefreshSleepPolicy(false);
    // 8. The new screen: an outer rect with its screen root and the inner safe-area rect.
    Node* root = canvasRoot.Get();
    if (!root) return;
    Node& outer = StretchedRect(name + " screen", *root);
    UiScreenRoot& screen = outer.AddComponent<UiScreenRoot>();
    currentScreenRoot = platform::ui2d::Handle<UiScreenRoot>(&screen);
    Node& inner = StretchedRect(name, outer);
    if (platform.Device) inner.AddComponent<SafeArea>(*platform.Device).Refresh();
    screenRoot = Rect(&inner);
    if (Node* safe = safeRoot.Get()) safe->SetAsLastSibling();
    screen.Enter();
    // 9. Board screens carry the board's overlay.
    if ((id == ScreenId::Game || id == ScreenId::Replay) && Board) Board->AttachOverlay(outer, false);
}

}  // namespace velmo
