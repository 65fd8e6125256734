#pragma once
// GameHud: the side panel of the game screen, drawn over one edge of the board: the opponent's row
// (checker swatch, name, pip count, clock), the turn and instruction lines, the own row, the undo
// button, the finish-turn puck with the automatic finish's countdown and the menu button; in a lesson
// the player rows give way to the goal, a hint action and feedback. A large Sun panel lies behind.
//
// Every element sits in a 1280 by 720 design rectangle (boxes from its top-left corner, y downward)
// whose column runs from x 1064 to 1268; GameHudLayout scales it to the canvas height and puts it on
// the right edge, or mirrored on the left with the "panel on the left" switch. A plain disposable
// object: the game screen creates one per session and disposes of it when the screen changes. Main
// thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/board_playback_phase.h"
#include "common/event.h"
#include "localisation/ui_language.h"
#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "rules/cosmetic_look.h"
#include "sessions/board_snapshot.h"
#include "sessions/lesson_guidance.h"
#include "ui/board_skin.h"
#include "ui/ui_role.h"

namespace velmo {

namespace platform::ui2d {
class AlphaGroup;
class Node;
}  // namespace platform::ui2d

class AutoTurnFinish;
class BoardView;
class Disc;
class IconButton;
class IMatchSession;
class LocalMatchController;
class LocalizedTextLabel;
class PrimaryCapsule;
class PuckButton;
class ReactionBanner;
class SaveNoticeBanner;
class Ring;
class SunPanel;
class TextAction;
struct MoveRejectionNotice;

// Places the HUD's design rectangle on the canvas: scale, side, safe inset and mirroring, and the Sun.
class GameHudLayout final : public platform::ui2d::Component {
public:
    void Initialize(platform::ui2d::Node& root, SunPanel& panel, const BoardView* view);
    void Layout(bool animateSun);
    void RefreshSide() { Layout(false); }
    // Puts the disc where an expanded sheet's disc stands, for it to move back from there.
    void PlaceSunExpanded();
    // Lays out again when the canvas size, the safe insets, the side or the child count moved.
    void OnLateUpdate(float unscaledSeconds) override;
    bool Left() const { return left; }

private:
    float SafeInset(bool onLeft) const;
    platform::ui2d::Handle<platform::ui2d::Node> full;
    platform::ui2d::Handle<SunPanel> sun;
    const BoardView* board = nullptr;
    glm::vec2 size{0, 0};
    glm::vec2 safe{0, 0};  // left and right safe insets in pixels
    bool left = false;
    int childCount = -1;
};

class GameHud {
public:
    using Action = std::function<void()>;
    using Node = platform::ui2d::Node;

    // The design rectangle's size and the HUD column.
    static constexpr float DesignWidth = 1280;
    static constexpr float DesignHeight = 720;
    static constexpr float ColumnWidth = 204;

    // reactions empty: no reactions entry.
    GameHud(Node& fullCanvas, BoardView& view, IMatchSession& match, Action menu, Action result,
            AutoTurnFinish* automatic, Action reactions);
    virtual ~GameHud();
    GameHud(const GameHud&) = delete;
    GameHud& operator=(const GameHud&) = delete;

    // Lets go of the session's and the preferences' events.
    virtual void Dispose();

    SunPanel* Sun() const;
    // After an expanded panel closes: the Sun moves from its expanded place back to the HUD's own.
    void CollapseSun();
    static float SecondaryTextOpacity(float opacity);

    void SetPanelOpen(bool open);
    // Shows a reaction in the own or the opponent's banner; none (or a finished game, or reactions
    // switched off) hides it. Nothing without a reactions action.
    void ShowReaction(const std::optional<std::string>& id, bool own);
    // Moves the banners' layer under the reactions panel and fits them beside its frame.
    void ShowReactionsBesidePicker(Node& picker, Node* frame);
    void SetLesson(UiText goal, UiText help, Action hintAction);
    void SetLessonIntro(float seconds);
    void SetLessonGuidance(LessonGuidance guidance);
    // Full refresh; the argument is ignored.
    void Update(IMatchSession* session);
    // The per-frame check; the argument is ignored.
    void UpdateClocks(IMatchSession* session);
    void Refresh();

    // ---- The tables behind the drawing ----
    // The catalogue key of the word after a pip count (Russian needs three forms).
    static const char* PipWordKey(int value);
    // The font size at which a turn line measured oneLineWidth wide at `size` fits the column: `size`,
    // or size x 204 / width when wider (5100 / width at the turn line's 25).
    static float FittedTurnFontSize(float oneLineWidth, float size = 25);
    // The lesson stack: heights in, boxes out (tops in design units).
    struct LessonStack {
        float Gap = 6;
        float Top = 172;
        float GoalTop = 0, HintTop = 0, FeedbackTop = 0;
    };
    static LessonStack StackLesson(float turnHeight, float goalHeight, float hintHeight,
                                   float feedbackHeight);
    // The boxes of a pip row: number (x, top, 72, 22) and word (x', top, 104, 20), mirrored on the left.
    struct PipBoxes {
        float NumberX = 0, WordX = 0, Top = 0;
    };
    static PipBoxes PipPlacement(int value, float x, float baseline, bool left);

    // ---- What tests and the shell read ----
    Node* Controls() const;
    Node* Design() const;
    LocalizedTextLabel* TurnLine() const { return actor.Get(); }
    LocalizedTextLabel* Instruction() const { return hint.Get(); }
    LocalizedTextLabel* OwnPips() const { return ownPips.Get(); }
    LocalizedTextLabel* OwnPipWord() const { return ownPipWord.Get(); }
    LocalizedTextLabel* OpponentPips() const { return opponentPips.Get(); }
    LocalizedTextLabel* OpponentPipWord() const { return opponentPipWord.Get(); }
    LocalizedTextLabel* OwnClock() const { return ownClock.Get(); }
    LocalizedTextLabel* OpponentClock() const { return opponentClock.Get(); }
    Disc* OwnSwatch() const { return ownPiece.Get(); }
    Disc* OpponentSwatch() const { return opponentPiece.Get(); }
    LocalizedTextLabel* LessonGoalLabel() const { return lessonGoalText.Get(); }
    LocalizedTextLabel* LessonFeedbackLabel() const { return lessonFeedback.Get(); }
    TextAction* LessonHintAction() const { return lessonHint.Get(); }
    PuckButton* Confirm() const { return confirm.Get(); }
    IconButton* UndoButton() const { return undo.Get(); }
    IconButton* MenuButton() const { return menuButton.Get(); }
    PrimaryCapsule* ReactionEntry() const { return reactionEntry.Get(); }
    ReactionBanner* OwnReaction() const { return ownReaction.Get(); }
    ReactionBanner* OpponentReaction() const { return opponentReaction.Get(); }
    Node* ReactionLayer() const { return reactionLayer.Get(); }
    // The offline game's save notice; none in an online match.
    SaveNoticeBanner* SaveNotice() const { return saveNotice.Get(); }
    // The turn line's key at the last refresh.
    const std::string& TurnKey() const { return turnKey; }
    const std::string& InstructionKey() const { return instructionKey; }
    // The puck's handler and the undo button's (tap, or long press for all).
    void Commit();
    void UndoStep(bool all);
    void ToggleLessonHint();

private:
    LocalizedTextLabel& Label(const std::string& name, float x, float baseline, float width, float size,
                              int weight, bool heading);
    void Build();
    void Pips(LocalizedTextLabel& number, LocalizedTextLabel& word, int value, float x, float baseline);
    void RefreshLesson(bool ended);
    void RefreshClocks();
    void RefreshAuto(bool force);
    void ApplyPuckState();
    void Rejected(const MoveRejectionNotice& notice);
    void GoalRejected();
    bool LessonMode() const { return !lessonGoal.IsNone(); }
    bool IntroShowing() const;
    double Now() const;
    bool Busy() const;
    void SetTurnText(const UiText& text, float size, bool wrap);
    // Sets the turn line's font to size, or smaller so that its one line fits the column.
    void FitTurnLine(float size);

    BoardView* board;
    IMatchSession* game;
    AutoTurnFinish* autoFinish;
    Action menu;
    Action finished;
    Action reactions;
    platform::ui2d::Handle<Node> full;
    platform::ui2d::Handle<Node> design;
    platform::ui2d::Handle<Node> controls;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> group;
    platform::ui2d::Handle<SunPanel> sun;
    platform::ui2d::Handle<LocalizedTextLabel> ownLabel, opponentLabel;
    platform::ui2d::Handle<LocalizedTextLabel> ownClock, opponentClock;
    platform::ui2d::Handle<LocalizedTextLabel> ownPips, opponentPips;
    platform::ui2d::Handle<LocalizedTextLabel> ownPipWord, opponentPipWord;
    platform::ui2d::Handle<LocalizedTextLabel> actor, hint;
    platform::ui2d::Handle<Disc> ownPiece, opponentPiece;
    platform::ui2d::Handle<Ring> ownRim, opponentRim;
    platform::ui2d::Handle<IconButton> undo, menuButton;
    platform::ui2d::Handle<PuckButton> confirm;
    platform::ui2d::Handle<TextAction> lessonHint;
    platform::ui2d::Handle<PrimaryCapsule> reactionEntry;
    platform::ui2d::Handle<ReactionBanner> ownReaction, opponentReaction;
    platform::ui2d::Handle<Node> reactionLayer;
    bool hasReactionAction = false;
    platform::ui2d::Handle<LocalizedTextLabel> lessonGoalText, lessonFeedback;
    platform::ui2d::Handle<GameHudLayout> layout;

    BoardSnapshotPtr observedModel;
    BoardSnapshotPtr observedVisible;
    bool observedBusy = false;
    bool observedOpening = false;
    bool observedAutoPending = false;
    BoardPlaybackPhase observedPhase = BoardPlaybackPhase::None;
    int observedPlayer = -1;
    int observedAutoTenth = -1;
    UiLanguage observedLanguage{};
    BoardSkin observedSkin{};
    std::shared_ptr<const CosmeticLook> observedLook;
    std::string displayedOwnClock, displayedOpponentClock;
    UiText lessonGoal;
    UiText lessonHelp;
    bool lessonHintVisible = false;
    bool observedLessonIntro = false;
    double lessonIntroUntil = 0;
    LessonGuidance lessonGuidance;
    Action lessonAction;
    std::string turnKey, instructionKey;
    bool refreshed = false;
    bool disposed = false;

    SubscriptionId rejectedSubscription = 0;
    SubscriptionId goalSubscription = 0;
    SubscriptionId saveNoticeSubscription = 0;
    platform::ui2d::Handle<SaveNoticeBanner> saveNotice;
    void ShowSaveNotice();
    SubscriptionId socialSubscription = 0;
    LocalMatchController* localSession = nullptr;
};

}  // namespace velmo
