// The in-match social start-up and the reactions panel of an online game: the list of phrases with
// their cool-downs, sending one, and the banners fitted beside the open panel.
#include "game_screen/reactions_panel.h"

#include <optional>
#include <string>

#include "game/game_hud.h"
#include "game/match_social_controller.h"
#include "game/reaction_picker.h"
#include "game_screen/game_screen.h"
#include "game_screen/rematch_dialog.h"
#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/selectable.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/game_panel_layout.h"
#include "shell/match_host.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"
#include "ui/localized_text_label.h"

namespace velmo {

using platform::ui2d::Node;
using Rect = platform::ui2d::Handle<Node>;

namespace {

// Turns the dimmed backdrop into a plain button: a tap beside the panel closes it, without any
// pressed look.
class BackdropButton final : public platform::ui2d::Selectable {
public:
    // May be empty; the click handler checks it before calling.
    std::function<void()> Pressed;

    void OnPointerClick(platform::ui2d::PointerEvent& event) override {
        // Only button 0 counts, and only while the backdrop is interactable. No other pointer
        // event is overridden here.
        if (event.Button == 0 && IsInteractable() && Pressed) Pressed();
    }
};

}  // namespace

ReactionsPanel::ReactionsPanel(ScreenContext context, GameScreen& game)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      nav(context.Nav),
      game(game) {}

void ReactionsPanel::InitializeSocial() {
    // The controller is created once, and only when there is a host to carry it. A call made too
    // early leaves the handle empty, so a later call can still do the work.
    if (!matchSocial && services.Host()) {
        matchSocial = services.Host()->AddComponent<MatchSocialController>();
        // The condition is passed as a callback, so it is judged by the screen and match at the
        // time of asking, not those at start-up.
        matchSocial->Initialize(services.Api().Get(), matchHost.Online().Get(), [this] {
            return screenFrame.CurrentScreen() == ScreenId::Game && matchHost.OnlineIsActive();
        });
        matchSocial->Display.Subscribe([this](const std::optional<std::string>& id, bool own) {
            // The HUD is looked up for each reaction because it may not exist when one arrives;
            // the reaction is then not displayed.
            if (matchHost.Hud()) matchHost.Hud()->ShowReaction(id, own);
        });
    }
    // Runs on every call, even when the controller already exists. InitializeRematchCoordinator
    // has its own guard against a second start.
    game.Rematch().InitializeRematchCoordinator();
}

void ReactionsPanel::ShowReactions() {
    // 1. Only during an unfinished online game.
    if (!matchHost.OnlineIsActive() || matchHost.Online()->IsFinished()) return;
    MatchSocialController* social = matchSocial.Get();
    if (!social) return;
    // 2. The panel, and what a late completion must still find.
    gamePanel.OpenGamePanel(L::T("social.reactions"), UiText(), false, false);
    Node* root = gamePanel.Open();
    Node* content = gamePanel.Content();
    GamePanelLayout* layout = gamePanel.Layout();
    if (!root || !content || !layout) return;
    root->SetName("Match reactions");
    const Rect panel(root);
    // The account and match id are copied as they are at opening; stillHere compares them with the
    // current ones when a reply comes in. Having no account is a value too, and matches only
    // having no account later.
    const std::optional<std::string> account =
        services.Api() && services.Api()->Account() ? services.Api()->Account()->id : std::nullopt;
    const std::string matchId =
        matchHost.Online()->HasMatch() ? matchHost.Online()->MatchId() : std::string();
    // 3. No footer; a tap beside the panel closes it.
    layout->SetFooterHeight(0);
    if (Node* backdrop = root->FindChild("Full canvas backdrop"))
        backdrop->AddComponent<BackdropButton>().Pressed = [this] { gamePanel.CloseDialog(); };
    // 4. The rows, with the subtitle as their status line.
    Node& frame = layout->GetNode();
    Node* subtitle = frame.FindChild("Game panel subtitle");
    LocalizedTextLabel* status = subtitle ? subtitle->GetComponent<LocalizedTextLabel>() : nullptr;
    ReactionPicker& picker = root->AddComponent<ReactionPicker>();
    // A send can finish after the panel and its picker are gone, so the callbacks keep this handle
    // instead of a reference.
    const platform::ui2d::Handle<ReactionPicker> held(&picker);
    // True only while the same panel node is open for the same account and match. If the player
    // closes the panel and opens it again during a send, the node differs and the old reply is
    // dropped.
    auto stillHere = [this, panel, account, matchId] {
        Node* open = panel.Get();
        const std::optional<std::string> now =
            services.Api() && services.Api()->Account() ? services.Api()->Account()->id : std::nullopt;
        return open && gamePanel.Open() == open && now == account && matchHost.Online() &&
               matchHost.Online()->HasMatch() && matchHost.Online()->MatchId() == matchId;
    };
    picker.Initialize(*content, status, social, gamePanel.PrecisionButtonHeight(),
                      [this, held, stillHere](const std::string& id) {
                          MatchSocialController* service = matchSocial.Get();
                          ReactionPicker* rows = held.Get();
                          // One reaction is sent at a time; a tap during a running send is ignored
                          // and leaves the status line as it is.
                          if (!service || !rows || service->Sending()) return;
                          rows->Feedback(L::T("social.reaction_sending"));
                          service->Send(id, [this, held, stillHere, id](UiText error) {
                              MatchSocialController* sent = matchSocial.Get();
                              ReactionPicker* shown = held.Get();
                              // Without this check, a late reply could close or write into
                              // whatever panel is open by then.
                              if (!sent || !shown || !stillHere()) return;
                              // An empty error means the reaction was sent, and the panel has done
                              // its job.
                              if (!error) return gamePanel.CloseDialog();
                              // The general cool-down is reported before the one for this phrase,
                              // since choosing another phrase would not help during it. With a
                              // SendWait of 4 the text names 4; with 0 and a positive RepeatWait
                              // it suggests another phrase; with neither, the service's own error
                              // is shown.
                              if (const int wait = sent->SendWait(); wait > 0)
                                  shown->Feedback(L::T("social.reaction_wait", wait));
                              else if (sent->RepeatWait(id) > 0)
                                  shown->Feedback(L::T("social.reaction_choose_another"));
                              else
                                  shown->Feedback(error);
                          });
                      });
    // 5. The banners beside the panel.
    if (matchHost.Hud()) matchHost.Hud()->ShowReactionsBesidePicker(*root, &frame);
}

}  // namespace velmo
