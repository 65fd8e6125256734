#pragma once
// The game screen fixture with games against the computer resumed one roll before their end, so
// that a won or a lost game reaches its result card in a few frames.
#include <string>
#include <vector>

#include "game_screen_fixture.h"
#include "sessions/training_save.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {

class ResultCardGame : public GameScreenFixture {
protected:
    // A saved game one roll from its end. White (the device) to move with one checker left on its
    // last point, or the computer (Black) to move with one checker left on its last point.
    void Resume(bool whiteFinishes, int loserOff, double elapsed) {
        TrainingSaveRecord record;
        record.Version = 1;
        record.Difficulty = static_cast<int>(BotDifficulty::Beginner);
        std::vector<int> points(24, 0);
        if (whiteFinishes) {
            points[23] = 1;
            record.WhiteOff = 14;
            points[10] = -(15 - loserOff);  // Black's checkers still on its way
            record.BlackOff = loserOff;
            record.ToMove = 0;
        } else {
            points[11] = -1;
            record.BlackOff = 14;
            points[20] = 15 - loserOff;
            record.WhiteOff = loserOff;
            record.ToMove = 1;
        }
        record.FirstPlayer = 0;
        // White opened the game: with White to move both sides have played as often, else White once more.
        record.WhiteTurns = whiteFinishes ? 40 : 41;
        record.BlackTurns = 40;
        record.FirstDie = 6;
        record.SecondDie = 5;
        record.StatsVersion = 1;
        record.OwnDoubleTurns = 3;
        record.ElapsedSeconds = elapsed;
        record.Points = points;
        TrainingSaveFile(data.Path()).Write(record);
        ASSERT_TRUE(app->Match().Training()->TryResume());
        app->Match().BindTraining();
        app->Nav().ShowGame();
        Frame();
    }
    std::string TextOf(const std::string& name) {
        Node* node = Named(name);
        if (!node) return "<missing " + name + ">";
        auto* label = node->GetComponent<LocalizedTextLabel>();
        if (!label) {
            std::vector<LocalizedTextLabel*> labels;
            node->GetComponentsInChildren(labels, true);
            if (labels.empty()) return "<no label " + name + ">";
            label = labels.front();
        }
        return label->Text();
    }
    void FinishWithTaps() {
        PlayToTheEnd(2000, 0);
        ASSERT_TRUE(app->Match().ActiveMatch()->IsFinished());
        Settle();
        Frame();
        Frame();
    }
};

}  // namespace velmo::testing
