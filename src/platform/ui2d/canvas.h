#pragma once
// The root of one 2D layer: a tree of nodes on a reference canvas (960 x 540 by default) scaled so
// that its height fills the screen. The canvas delivers input to the tree (a topmost hit test that
// honours alpha groups, clipping and hit insets; pointer enter, exit, down, up, click, drag and
// scroll; keys, text and submit to the selected node), runs the components' late updates, lays out
// the rectangles, rebuilds dirty meshes and gathers the frame's draw list. All of it runs on the CPU.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/routine_scheduler.h"
#include "platform/fonts/glyph_atlas.h"
#include "platform/input/input_event.h"
#include "platform/ui2d/draw_list.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"

namespace velmo::platform {
class FontLibrary;
}  // namespace velmo::platform

namespace velmo::platform::ui2d {

class Canvas {
public:
    // The canvas draws its labels with fonts, which its owner keeps alive for as long as the canvas.
    explicit Canvas(FontLibrary& fonts, Vec2 referenceSize = {960, 540});
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Node& Root() { return *root; }

    // Screen size in pixels.
    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    Vec2 ReferenceSize() const { return reference; }
    // Screen pixels per canvas unit: the screen height over the reference height.
    float ScaleFactor() const;
    // The canvas in its own units: the reference height and the width that the screen's aspect gives.
    Vec2 Size() const;

    GlyphAtlas& Atlas() { return atlas; }
    FontLibrary& Fonts() const { return *fonts; }

    // Any layout change anywhere in this canvas's tree moves its stamp; cached rectangles compare
    // against it.
    std::uint64_t LayoutStamp() const { return layoutStamp; }
    void InvalidateLayout() { ++layoutStamp; }

    // The clock of the components' timed routines (real time, unscaled frame time). Without one,
    // components cannot start routines. The clock's frames are begun by whoever owns it.
    void SetClock(const IClock* value);
    const IClock* Clock() const { return clock; }
    // Null until a clock is set.
    RoutineScheduler* Routines() { return routines.get(); }

    // Clipboard access for text fields; empty functions mean no clipboard.
    std::function<std::string()> ClipboardGet;
    std::function<void(const std::string&)> ClipboardSet;

    // Distance in pixels a pointer moves before a drag starts.
    float DragThreshold = 10;

    // Input. Positions are screen pixels from the bottom-left corner.
    // Answers whether a key or text event was used by the selected node.
    bool HandleInput(const InputEvent& event);
    // Once per frame after the frame's updates: the routines' frame pass, late updates, deferred
    // destruction, layout, meshes, the routines' end-of-frame pass.
    void Update(float unscaledSeconds);
    // Lays out every rectangle, runs the size-change hooks and rebuilds dirty meshes now.
    void ForceLayout();
    // The frame's geometry in drawing order.
    const DrawList& BuildDrawList();

    // The topmost node whose graphic is hit at the pixel, or null.
    Node* HitTest(Vec2 pixel) const;
    Node* Selected() const { return selected.Get(); }
    void SetSelected(Node* node);
    bool AnyPointerDown() const;
    // Real seconds accumulated by Update.
    double Time() const { return time; }
    // Meshes rebuilt by the last layout pass.
    int LastRebuildCount() const { return lastRebuilds; }

private:
    friend class Node;
    struct PointerState {
        Handle<Node> press, click, drag;
        std::vector<Handle<Node>> entered;
        Vec2 pressPosition{0, 0}, last{0, 0};
        bool down = false, dragging = false, eligibleForClick = false;
        int button = 0;
    };
    bool QueueDestroy(Node& node);
    void FlushDestroyed();
    void Hover(PointerState& state, Node* hit, PointerEvent& event);
    void Release(std::int64_t finger, PointerState& state, PointerEvent& event, bool cancelled);
    void LayoutPass();
    void RebuildMeshes();

    FontLibrary* fonts;
    Vec2 reference;
    // Starts above every node's "never laid out" stamp of 0.
    std::uint64_t layoutStamp = 1;
    int screenWidth = 0, screenHeight = 0;
    const IClock* clock = nullptr;
    // Before the root: the nodes' components stop their routines while the tree goes.
    std::unique_ptr<RoutineScheduler> routines;
    std::unique_ptr<Node> root;
    // Home's text takes about 80 glyphs and a game's about 140: a 512 x 512 atlas holds them (a
    // quarter of a megabyte here and as much again in the texture), and grows for more.
    GlyphAtlas atlas{512};
    std::uint32_t atlasGeneration = 0;
    float builtScale = -1;
    Handle<Node> selected;
    std::map<std::int64_t, PointerState> pointers;
    std::vector<Handle<Node>> pendingDestroy;
    DrawList drawList;
    double time = 0;
    int lastRebuilds = 0;
};

// The first node at or above from with an enabled component that handles the events, or null.
Node* FindHandler(Node* from, std::uint32_t events);

}  // namespace velmo::platform::ui2d
