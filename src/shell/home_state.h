#pragma once
// What Home passes from one moment to the next: the offline setup's choice of opponent, read when
// the game starts, and the ranked queue's run, which Home starts and which a closed queue sheet, a
// match opened elsewhere, an ended sign-in and a sign-out stop. The shell holds them so that it can
// stop the queue; Home's screens make the choices. Main thread only.

namespace velmo {

// The ranked queue's run. Each start is a new generation; a run checks that it is still the current
// one at each of its steps, so stopping it (or starting another) ends it at its next step.
class RankedQueueRun {
public:
    // A new run, now queueing: its generation.
    int Start() {
        active = true;
        return ++generation;
    }
    // No run goes on: the one in flight, if any, is no longer current.
    void Stop() {
        active = false;
        ++generation;
    }
    // The run ended by itself (matched, refused or failed); its generation stays current.
    void Ended() { active = false; }

    bool Active() const { return active; }
    int Generation() const { return generation; }
    bool IsCurrent(int run) const { return run == generation; }

private:
    int generation = 0;
    bool active = false;
};

// The opponent of the offline game being set up: another player on this device, or the computer.
class OfflineSetupChoice {
public:
    void ChooseHotseat() { hotseat = true; }
    void ChooseComputer() { hotseat = false; }
    bool Hotseat() const { return hotseat; }

private:
    bool hotseat = false;
};

class HomeState {
public:
    RankedQueueRun& Queue() { return queue; }
    const RankedQueueRun& Queue() const { return queue; }
    OfflineSetupChoice& Offline() { return offline; }
    const OfflineSetupChoice& Offline() const { return offline; }

private:
    RankedQueueRun queue;
    OfflineSetupChoice offline;
};

}  // namespace velmo
