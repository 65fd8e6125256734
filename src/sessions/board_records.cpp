/*
 * Supplies the starting position of a board snapshot and the wording of a pass notice, chosen by
 * mode and by who passed.
 */
#include "localisation/l.h"
#include "sessions/board_presentation.h"
#include "sessions/board_snapshot.h"

namespace velmo {

// Index 0 holds fifteen White checkers and index 12 fifteen Black ones.
BoardSnapshot BoardSnapshot::Initial() {
    BoardSnapshot snapshot;
    snapshot.Points[0] = 15;
    snapshot.Points[12] = -15;
    return snapshot;
}

UiText BoardPassNotice::Text(int ownPlayer, bool hotseat) const {
    const char* key;
    if (hotseat)
        key = Player == 1 ? "play.pass_dark" : "play.pass_light";
    else
        key = Player == ownPlayer ? "play.pass_you" : "play.pass_opponent";
    return L::T(key, FirstDie, SecondDie);
}

std::string BoardPassNotice::Describe(int ownPlayer, bool hotseat) const {
    return Text(ownPlayer, hotseat).Resolve();
}

}  // namespace velmo
