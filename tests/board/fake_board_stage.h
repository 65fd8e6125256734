/*
 * Holds the scene as plain arrays: checker numbers by stack, and a colour, a pose and a shown flag
 * by checker number. PlacePosition rebuilds stacks and poses from a snapshot, TakeTopChecker,
 * AppendChecker and SetCheckerPose move single checkers, and LayoutStationaryStacks returns the
 * points to rest. The layout asks Playback and Input what is moving, so a test sets those pointers
 * first if it wants them respected. Public fields script the answers of the getters, while
 * counters and lists record calls.
 */
#pragma once
// A board scene without a GPU for playback and input tests: thirty checkers in 26 stacks, four dice,
// simple geometry, a recorded overlay and scripted picking.

#include <algorithm>
#include <array>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <string>
#include <vector>

#include "board/board_playback.h"
#include "board/board_pointer_input.h"
#include "board/board_stage.h"
#include "localisation/ui_text.h"
#include "sessions/board_snapshot.h"

namespace velmo::testing {

// Stack, checker and die numbers index the arrays unchecked, so callers must keep to 0 to 25, 0 to
// 29 and 0 to 3.
class FakeBoardStage : public board::IBoardStage {
public:
    // One ShowCaption call; Text is what the UiText resolved to at that moment.
    struct Caption {
        std::string Key;
        std::string Text;
        float Seconds = 0;
        std::optional<int> Point;
    };
    // Face is 1 to 6, or 0 when the stage was given a number outside that range.
    struct Die {
        int Face = 0;
        glm::vec3 Position{0.0f};
        glm::quat Rotation{1, 0, 0, 0};
        float Scale = 1;
    };

    FakeBoardStage() {
        // Checkers 0 to 14 are light (1) and 15 to 29 dark (-1); nothing changes this later.
        for (int j = 0; j < 30; ++j) signs[static_cast<std::size_t>(j)] = j < 15 ? 1 : -1;
    }

    // The playback that reads this stage (for "nothing animates" in the resting layout), and the
    // input whose dragged checker the layout leaves alone.
    BoardPlayback* Playback = nullptr;
    // Neither pointer is owned, and both may stay null: then nothing counts as animating or
    // dragged.
    const BoardPointerInput* Input = nullptr;
    bool Rig = true;
    bool GameView = true;
    bool ArtView = false;
    bool Gliding = false;
    int Own = 0;
    std::string Own_Label, Opponent_Label;
    std::vector<Caption> Captions;
    int HiddenCaptions = 0;
    int MarkerRefreshes = 0;
    int Placements = 0;
    int FullRateRequests = 0;
    std::array<Die, 4> Dice{};
    std::array<bool, 30> Shown{};
    int SelectedRaised = -1;  // the point whose top checker the resting layout raised

    // Picking script.
    float Height = 540;
    // An unset function has a default: no Hits means an empty hit list, no Interface means no
    // interface hit, and no Covers means that a checker covers any pixel.
    std::function<std::vector<board::BoardHit>(glm::vec2)> Hits;
    std::function<bool(glm::vec2)> Interface;
    std::function<bool(glm::vec2)> Beyond;  // consulted through a ray that misses the body
    std::function<bool(int, glm::vec2)> Covers;
    float PixelDiameter = 40;

    bool HasRig() const override { return Rig; }
    bool InGameView() const override { return GameView; }
    bool InArtView() const override { return ArtView; }
    bool CameraGliding() const override { return Gliding; }
    void FinishCameraGlide() override { Gliding = false; }
    int OwnPlayer() const override { return Own; }
    const std::string& OwnLabel() const override { return Own_Label; }
    const std::string& OpponentLabel() const override { return Opponent_Label; }

    int StackSize(int stack) const override { return static_cast<int>(stacks[Index(stack)].size()); }
    int StackChecker(int stack, int index) const override {
        return stacks[Index(stack)][static_cast<std::size_t>(index)];
    }
    int CheckerSign(int checker) const override { return signs[static_cast<std::size_t>(checker)]; }
    // The checker taken keeps its pose and its shown flag but belongs to no stack until
    // AppendChecker puts it somewhere. An empty stack gives -1.
    int TakeTopChecker(int stack) override {
        auto& list = stacks[Index(stack)];
        if (list.empty()) return -1;
        const int top = list.back();
        list.pop_back();
        return top;
    }
    // Doesn't look for the checker elsewhere, so take it off its old stack first or it will stand
    // in two.
    void AppendChecker(int stack, int checker) override { stacks[Index(stack)].push_back(checker); }
    board::CheckerPose GetCheckerPose(int checker) const override {
        return poses[static_cast<std::size_t>(checker)];
    }
    void SetCheckerPose(int checker, const board::CheckerPose& pose) override {
        poses[static_cast<std::size_t>(checker)] = pose;
        // Counts only poses set through this method; PlacePosition and LayoutStationaryStacks
        // write to the array directly.
        ++poseWrites;
    }
    void ShowChecker(int checker) override { Shown[static_cast<std::size_t>(checker)] = true; }

    glm::vec3 CheckerPosition(int point, int countIndex, int count) const override {
        // A negative count means the stack as it stands, but at least enough to include
        // countIndex, so a checker about to land on top gets a proper slot.
        if (count < 0) count = std::max(StackSize(point), countIndex + 1);
        // Up to four checkers sit at the full step of 60, about 0.90 units. From five on they
        // close up: five give 190 / 4 = 47.5, about 0.71 units. The inner max avoids dividing by
        // zero for a single checker.
        const float spacing =
            std::min(60.0f, 190.0f / static_cast<float>(std::max(count - 1, 1))) * 0.014939024f;
        // Points 0 and 12 share x = -5.5, and points 11 and 23 share 5.5. Stacks grow from the
        // edge at 4 towards the middle, with points 0 to 11 on the negative z side.
        const float x = static_cast<float>(point % 12) - 5.5f;
        const float z = 4.0f - spacing * static_cast<float>(countIndex);
        return {x, 0.27f, point < 12 ? -z : z};
    }
    glm::vec3 OffPosition(int sign, int index) const override {
        return {sign <= 0 ? -6.83f : 6.83f, 0.61f, 4.13f - 0.254f * static_cast<float>(index)};
    }
    glm::vec3 DiceRest(int index, int count) const override {
        // Four dice stand at 1.38, 2.58, 3.78 and 4.98; with any other count the first two stand
        // at about 2.21 and 3.44.
        const float x = count == 4 ? 1.38f + 1.2f * static_cast<float>(index)
                                   : (148.0f + 82.0f * static_cast<float>(index)) * 0.014939024f;
        return {x, 0.72f, 0.0f};
    }
    float CheckerScale() const override { return 1.0595052f; }
    glm::vec3 TrayCheckerScale() const override { return {0.63570315f, 1.0595052f, 0.63570315f}; }
    float DieScale() const override { return 1.4249532f; }
    // Each face adds ten degrees to the yaw, so faces 1 to 6 give different rotations at the same
    // yaw.
    glm::quat DieRotation(int face, float yaw) const override {
        return glm::angleAxis(glm::radians(yaw + 10.0f * static_cast<float>(face)), glm::vec3(0, 1, 0));
    }
    void PlaceDie(int die, int face, glm::vec3 center, float yaw) override {
        auto& d = Dice[static_cast<std::size_t>(die)];
        d.Face = face >= 1 && face <= 6 ? face : 0;
        d.Position = center;
        d.Scale = DieScale();
        // A face of 0 or less leaves the rotation the die had before.
        if (face > 0) d.Rotation = DieRotation(face, yaw);
    }
    // Changes the number alone; position, rotation and scale stay, unlike in PlaceDie.
    void SetDieFace(int die, int face) override {
        Dice[static_cast<std::size_t>(die)].Face = face >= 1 && face <= 6 ? face : 0;
    }
    void SetDiePose(int die, glm::vec3 position, glm::quat rotation, float scale) override {
        auto& d = Dice[static_cast<std::size_t>(die)];
        d.Position = position;
        d.Rotation = rotation;
        d.Scale = scale;
    }

    // Keeps checkers that already stand right, fills the rest in array order.
    void PlacePosition(const BoardSnapshot& value) override {
        ++Placements;
        std::array<bool, 30> used{};
        auto wanted = [&](int stack, int& sign, int& count) {
            if (stack < 24) {
                const int v = value.Points[static_cast<std::size_t>(stack)];
                // An empty point gets sign -1 here, which does no harm because its count is 0.
                sign = v > 0 ? 1 : -1;
                count = std::abs(v);
            } else {
                sign = stack == 24 ? 1 : -1;
                count = stack == 24 ? value.WhiteOff : value.BlackOff;
            }
        };
        // Every stack is trimmed before any is filled. In a single pass, an early stack could take
        // a checker that a later stack still holds.
        for (int s = 0; s < board::StackCount; ++s) {
            int sign = 0, count = 0;
            wanted(s, sign, count);
            auto& list = stacks[Index(s)];
            std::vector<int> kept;
            // Walks from the bottom, so a stack that shrinks from five to three keeps its lowest
            // three.
            for (std::size_t i = 0; i < list.size(); ++i)
                if (static_cast<int>(kept.size()) < count && CheckerSign(list[i]) == sign)
                    kept.push_back(list[i]);
            list = kept;
            for (int c : list) used[static_cast<std::size_t>(c)] = true;
        }
        for (int s = 0; s < board::StackCount; ++s) {
            int sign = 0, count = 0;
            wanted(s, sign, count);
            auto& list = stacks[Index(s)];
            // Takes the lowest free number of the right colour. If one light checker goes from a
            // full point 0 to point 5, the first pass frees 14 and this loop puts it on point 5.
            // When a colour runs out, the stack stays short.
            for (int c = 0; c < 30 && static_cast<int>(list.size()) < count; ++c) {
                if (used[static_cast<std::size_t>(c)] || CheckerSign(c) != sign) continue;
                used[static_cast<std::size_t>(c)] = true;
                list.push_back(c);
            }
            // Poses wait until the stack is filled, since CheckerPosition takes its spacing from
            // the current stack size.
            for (std::size_t i = 0; i < list.size(); ++i) {
                board::CheckerPose pose;
                if (s < 24) {
                    pose.Position = CheckerPosition(s, static_cast<int>(i), -1);
                    pose.Scale = glm::vec3(CheckerScale());
                } else {
                    pose.Position = OffPosition(sign, static_cast<int>(i));
                    pose.Scale = TrayCheckerScale();
                    pose.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
                }
                poses[static_cast<std::size_t>(list[i])] = pose;
            }
        }
        // Checkers left over are hidden but keep their last pose.
        for (int c = 0; c < 30; ++c) Shown[static_cast<std::size_t>(c)] = used[static_cast<std::size_t>(c)];
    }
    // Covers the 24 points only; checkers in the trays keep the poses they have.
    void LayoutStationaryStacks() override {
        SelectedRaised = -1;
        const bool animating = Playback && Playback->IsAnimating();
        // The conditional yields a temporary, which the const reference keeps alive until the
        // method ends.
        const auto& latest = Playback ? Playback->LatestSnapshot() : nullptr;
        for (int p = 0; p < 24; ++p) {
            auto& list = stacks[Index(p)];
            for (std::size_t i = 0; i < list.size(); ++i) {
                // The dragged checker's pose is left alone, yet it still counts towards the
                // spacing of its stack.
                if (Input && Input->IsDragging() && list[i] == DraggedChecker()) continue;
                board::CheckerPose pose;
                pose.Position = CheckerPosition(p, static_cast<int>(i), -1);
                pose.Scale = glm::vec3(CheckerScale());
                // Only the top checker of the selected point is raised, and only while nothing
                // animates.
                if (!animating && latest && latest->SelectedPoint == p && i + 1 == list.size()) {
                    pose.Position.y += 0.14f;
                    SelectedRaised = p;
                }
                poses[static_cast<std::size_t>(list[i])] = pose;
            }
        }
    }
    void RefreshMarkers() override {
        ++MarkerRefreshes;
        // Laying out during an animation or a drag would overwrite poses that are being moved. The
        // call is counted either way.
        if (!(Playback && Playback->IsAnimating()) && !(Input && Input->IsDragging()))
            LayoutStationaryStacks();
    }
    void RebindAnimatedMaterials(bool) override {}
    void InvalidateOverlay() override {}
    void ShowCaption(const UiText& text, float seconds, std::optional<int> point) override {
        Captions.push_back({std::string(text.Key()), text.Resolve(), seconds, point});
    }
    void HideCaption() override { ++HiddenCaptions; }
    void RequestFullRate(float) override { ++FullRateRequests; }

    float ScreenHeight() const override { return Height; }
    std::optional<board::ScreenRay> CameraRay(glm::vec2 screen) const override {
        // A camera looking straight down: the ray leaves from (x, 20, y) in board units of 1/40 pixel.
        return board::ScreenRay{{screen.x / 40.0f, 20.0f, screen.y / 40.0f}, {0, -1, 0}};
    }
    void RayHits(glm::vec2 screen, float, std::vector<board::BoardHit>& hits) const override {
        // Cleared first, so hits from an earlier call can't remain when the caller reuses the
        // vector.
        hits.clear();
        if (Hits) hits = Hits(screen);
    }
    std::optional<board::BoardBodyFrame> BoardBody() const override {
        // 14.7 x 9.88 centred under the camera's origin at (12, 0, 6.75) (480 x 270 pixels).
        board::BoardBodyFrame body;
        body.LocalToWorld = glm::translate(glm::mat4(1.0f), glm::vec3(12.0f, 0.0f, 6.75f));
        body.Center = {0, -0.1f, 0};
        // Half sizes: x runs from 4.65 to 19.35 and z from 1.81 to 11.69, which is about pixels
        // 186 to 774 across and 72 to 468 down.
        body.Extents = {7.35f, 0.4f, 4.94f};
        return body;
    }
    glm::mat4 BoardToWorld() const override { return glm::mat4(1.0f); }
    bool InterfaceHitAt(glm::vec2 screen) const override { return Interface && Interface(screen); }
    bool InFramedViewport(glm::vec2 screen) const override {
        // The right and bottom edges are outside: x = 959 is in, 960 is not.
        return screen.x >= 0 && screen.y >= 0 && screen.x < 960 && screen.y < Height;
    }
    bool CheckerCovers(int checker, glm::vec2 screen) const override {
        return !Covers || Covers(checker, screen);
    }
    float CheckerPixelDiameter() const override { return PixelDiameter; }
    // With Own at 1 the board is turned by half: display point 5 is core point 17, and 17 maps
    // back to 5.
    int DisplayToCorePoint(int display) const override { return (display + 12 * Own) % 24; }

    int poseWrites = 0;
    // The top checker of the selected point: the one a drag lifts.
    int DraggedChecker() const {
        const auto& latest = Playback ? Playback->LatestSnapshot() : nullptr;
        // The -1 matches no checker number, so the layout then skips nothing.
        if (!latest || latest->SelectedPoint < 0 || StackSize(latest->SelectedPoint) == 0) return -1;
        return StackChecker(latest->SelectedPoint, StackSize(latest->SelectedPoint) - 1);
    }

    // The signed count of each point as the stacks stand.
    std::array<int, 24> ShownPoints() const {
        std::array<int, 24> points{};
        for (int p = 0; p < 24; ++p) {
            const int size = StackSize(p);
            // The bottom checker's sign stands for the whole stack, which relies on stacks of one
            // colour: three dark checkers give -3. Trays are left out.
            points[static_cast<std::size_t>(p)] = size == 0 ? 0 : CheckerSign(StackChecker(p, 0)) * size;
        }
        return points;
    }

private:
    static std::size_t Index(int stack) { return static_cast<std::size_t>(stack); }

    // Bottom checker first, top one at the back; 24 is the light tray and 25 the dark one.
    std::array<std::vector<int>, board::StackCount> stacks{};
    std::array<int, 30> signs{};
    // Indexed by checker, not by slot, so a pose stays with its checker when it changes stack.
    std::array<board::CheckerPose, 30> poses{};
};

}  // namespace velmo::testing
