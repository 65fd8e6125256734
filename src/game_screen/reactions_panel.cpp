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
#include "shell/velmo_app.h"
#include "ui/localized_text_label.h"

namespace velmo {

using platform::ui2d::Node;
using Rect = platform::ui2d::Handle<Node>;

namespace {

// Turns the dimmed backdrop into a plain button: a tap beside the panel closes it, without any
// pressed look.
class BackdropButton final : public platform::ui2d::Selectable {
public:
    std::function<void()> Pressed;

    void OnPointerClick(platform::ui2d::PointerEvent& event) override {
        if (event.Button == 0 && IsInteractable() && Pressed) Pressed();
    }
};

}  // namespace

ReactionsPanel::ReactionsPanel(ScreenContext context, GameScreen& game)
    : app(context.App), nav(context.Nav), game(game) {}

void ReactionsPanel::InitializeSocial() {
    if (!matchSocial && app.Platform().Host) {
        matchSocial = app.Platform().Host->AddComponent<MatchSocialController>();
        matchSocial->Initialize(app.Services().Api().Get(), app.Match().Online().Get(), [this] {
            return app.Frame().CurrentScreen() == ScreenId::Game && app.Match().OnlineIsActive();
        });
        matchSocial->Display.Subscribe([this](const std::optional<std::string>& id, bool own) {
            if (app.Match().Hud()) app.Match().Hud()->ShowReaction(id, own);
        });
    }
    game.Rematch().InitializeRematchCoordinator();
}

void ReactionsPanel::ShowReactions() {
    // 1. Only during an unfinished online game.
    if (!app.Match().OnlineIsActive() || app.Match().Online()->IsFinished()) return;
    MatchSocialController* social = matchSocial.Get();
    if (!social) return;
    // 2. The panel, and what a late completion must still find.
    app.Panel().OpenGamePanel(L::T("social.reactions"), UiText(), false, false);
    Node* root = app.Panel().Open();
    Node* content = app.Panel().Content();
    GamePanelLayout* layout = app.Panel().Layout();
    if (!root || !content || !layout) return;
    root->SetName("Match reactions");
    const Rect panel(root);
    const std::optional<std::string> account = app.Services().Api() && app.Services().Api()->Account()
                                                   ? app.Services().Api()->Account()->id
                                                   : std::nullopt;
    const std::string matchId =
        app.Match().Online()->HasMatch() ? app.Match().Online()->MatchId() : std::string();
    // 3. No footer; a tap beside the panel closes it.
    layout->SetFooterHeight(0);
    if (Node* backdrop = root->FindChild("Full canvas backdrop"))
        backdrop->AddComponent<BackdropButton>().Pressed = [this] { app.Panel().CloseDialog(); };
    // 4. The rows, with the subtitle as their status line.
    Node& frame = layout->GetNode();
    Node* subtitle = frame.FindChild("Game panel subtitle");
    LocalizedTextLabel* status = subtitle ? subtitle->GetComponent<LocalizedTextLabel>() : nullptr;
    ReactionPicker& picker = root->AddComponent<ReactionPicker>();
    const platform::ui2d::Handle<ReactionPicker> held(&picker);
    auto stillHere = [this, panel, account, matchId] {
        Node* open = panel.Get();
        const std::optional<std::string> now = app.Services().Api() && app.Services().Api()->Account()
                                                   ? app.Services().Api()->Account()->id
                                                   : std::nullopt;
        return open && app.Panel().Open() == open && now == account && app.Match().Online() &&
               app.Match().Online()->HasMatch() && app.Match().Online()->MatchId() == matchId;
    };
    picker.Initialize(*content, status, social, app.Panel().PrecisionButtonHeight(),
                      [this, held, stillHere](const std::string& id) {
                          MatchSocialController* service = matchSocial.Get();
                          ReactionPicker* rows = held.Get();
                          if (!service || !rows || service->Sending()) return;
                          rows->Feedback(L::T("social.reaction_sending"));
                          service->Send(id, [this, held, stillHere, id](UiText error) {
                              MatchSocialController* sent = matchSocial.Get();
                              ReactionPicker* shown = held.Get();
                              if (!sent || !shown || !stillHere()) return;
                              if (!error) return app.Panel().CloseDialog();
                              if (const int wait = sent->SendWait(); wait > 0)
                                  shown->Feedback(L::T("social.reaction_wait", wait));
                              else if (sent->RepeatWait(id) > 0)
                                  shown->Feedback(L::T("social.reaction_choose_another"));
                              else
                                  shown->Feedback(error);
                          });
                      });
    // 5. The banners beside the panel.
    if (app.Match().Hud()) app.Match().Hud()->ShowReactionsBesidePicker(*root, &frame);
}

}  // namespace velmo
