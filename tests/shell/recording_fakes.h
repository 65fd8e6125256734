#pragma once
// Fakes that record what is asked of them: a device (with the number of components its host held at
// each call) and a match session. The whole-app fixture is made on them; tests of a single owner use
// them alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/event.h"
#include "platform/core/component_host.h"
#include "platform/device/device.h"
#include "platform/ui2d/input_field.h"
#include "sessions/match_session.h"

namespace velmo::testing {

// A device that logs every call the app makes of it, with the number of components the host held then.
class RecordingDevice final : public platform::IDevice {
public:
    platform::ComponentHost* Host = nullptr;
    std::vector<std::string> Calls;
    int SleepWrites = 0;
    platform::SleepPolicy Sleep = platform::SleepPolicy::SystemSetting;
    bool KeyboardVisible = false;
    // A simulated soft keyboard's area (screen pixels from the bottom left) while KeyboardVisible.
    platform::ScreenRect KeyboardArea{};
    int Width = 1280, Height = 720;
    platform::ScreenRect Safe{0, 0, 1280, 720};

    int ScreenWidth() const override { return Width; }
    int ScreenHeight() const override { return Height; }
    float Dpi() const override { return 0; }
    float Density() const override { return 1; }
    platform::ScreenRect SafeArea() const override { return Safe; }
    void AllowLandscapeOnly() override { Log("landscape"); }
    void SetSleepPolicy(platform::SleepPolicy policy) override {
        Sleep = policy;
        ++SleepWrites;
        Log(policy == platform::SleepPolicy::NeverSleep ? "sleep:never" : "sleep:system");
    }
    // What the app copied; a broken clipboard keeps nothing, as a device without one.
    std::string Clipboard;
    bool ClipboardBroken = false;
    std::string ClipboardText() const override { return Clipboard; }
    void SetClipboardText(const std::string& text) override {
        if (!ClipboardBroken) Clipboard = text;
    }
    bool OpenUrl(const std::string&) override { return false; }
    platform::NetworkReachability Reachability() const override {
        return platform::NetworkReachability::ReachableViaLocalNetwork;
    }
    bool SoftKeyboardVisible() const override { return KeyboardVisible; }
    platform::ScreenRect SoftKeyboardArea() const override {
        return KeyboardVisible ? KeyboardArea : platform::ScreenRect{};
    }
    // The content each field asked its keyboard for; no keyboard handle, as on a desktop.
    std::vector<platform::ui2d::ContentType> KeyboardContents;
    std::shared_ptr<platform::ui2d::ISoftKeyboard> SoftKeyboardFor(
        platform::ui2d::ContentType content) override {
        KeyboardContents.push_back(content);
        return nullptr;
    }
    void Log(const std::string& call) {
        Calls.push_back(call + "@" + std::to_string(Host ? Host->ComponentCount() : 0));
    }
};

// A session that records the calls it gets.
class RecordingSession final : public IMatchSession {
public:
    std::vector<std::string> Calls;
    bool Confirmable = false;
    bool Finished = false;
    bool FastForward = false;
    BoardSnapshotPtr Current;
    GameStatePtr Position;
    std::vector<MoveChoice> Choices;

    Event<>& Changed() override { return changed; }
    Event<>& UserMoveCompleted() override { return completed; }
    Event<const MoveRejectionNotice&>& MoveRejected() override { return rejected; }
    std::int64_t UserActionRevision() const override { return 0; }
    bool SupportsAutoFinish() const override { return true; }
    const std::vector<MoveChoice>& PendingMoveChoices() const override { return Choices; }
    GameStatePtr State() const override { return Position; }
    velmo::Dice Dice() const override { return {}; }
    BoardSnapshotPtr Snapshot() const override { return Current; }
    std::string Status() const override { return {}; }
    bool CanUndo() const override { return false; }
    bool CanConfirm() const override { return Confirmable; }
    bool IsFinished() const override { return Finished; }
    std::string OpponentLabel() const override { return "them"; }
    std::string OwnLabel() const override { return "me"; }
    std::string OwnClock() const override { return {}; }
    std::string OpponentClock() const override { return {}; }
    int CurrentPlayerIndex() const override { return 0; }
    std::vector<int> RemainingDice() const override { return {}; }
    bool ShouldFastForwardPresentation() const override { return FastForward; }
    void PressPoint(int point) override { Calls.push_back("PressPoint " + std::to_string(point)); }
    bool SelectSource(int source) override {
        Calls.push_back("SelectSource " + std::to_string(source));
        return true;
    }
    void CancelSelection() override { Calls.push_back("CancelSelection"); }
    bool MoveFromTo(int source, int destination) override {
        Calls.push_back("MoveFromTo " + std::to_string(source) + " " + std::to_string(destination));
        return true;
    }
    void SelectDie(int die) override { Calls.push_back("SelectDie " + std::to_string(die)); }
    void Undo() override { Calls.push_back("Undo"); }
    void UndoAll() override { Calls.push_back("UndoAll"); }
    void Confirm() override { Calls.push_back("Confirm"); }
    void BearOff() override { Calls.push_back("BearOff"); }
    void ChooseMoveChoice(const std::string& id) override { Calls.push_back("ChooseMoveChoice " + id); }
    void CancelMoveChoice() override { Calls.push_back("CancelMoveChoice"); }

private:
    Event<> changed, completed;
    Event<const MoveRejectionNotice&> rejected;
};

}  // namespace velmo::testing
