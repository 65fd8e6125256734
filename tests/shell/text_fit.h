#pragma once
// Checks that a shown text keeps to its place: inside its label's box (no line wider, no lines
// taller, no word split, nothing cut), its drawn glyphs clear of the shapes around it (a capsule's
// rounded ends, a row's divider), a row of choices on one baseline, and no paragraph sitting over
// a band of empty room. Each answers why the text does not keep to its place, empty when it does.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fonts/text_layout.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"
#include "ui/shape_graphics.h"

namespace velmo::testing::text_fit {

using platform::ui2d::Node;
using platform::ui2d::Rect;
using platform::ui2d::TextLabel;
using platform::ui2d::Vec2;

inline std::string Number(float value) {
    const long tenths = std::lround(value * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(std::abs(tenths % 10));
}

// Why the label's text does not keep to its box; empty when it does.
inline std::string Overflow(TextLabel& label) {
    const auto box = label.GetNode().LocalRect();
    const auto& laid = label.Layout();
    std::string why;
    if (laid.Truncated) why += " cut;";
    if (platform::BreaksInsideWord(label.Shaped(), laid)) why += " a word split;";
    if (laid.Width > box.Width + 0.5f)
        why += " " + std::to_string(laid.Width) + " wide in " + std::to_string(box.Width) + ";";
    if (laid.Height > box.Height + 0.5f)
        why += " " + std::to_string(laid.Height) + " tall in " + std::to_string(box.Width) + "x" +
               std::to_string(box.Height) + " at " + std::to_string(label.AppliedFontSize()) + ";";
    return why;
}

// The shown labels with text under node.
inline std::vector<TextLabel*> ShownLabels(Node& node) {
    std::vector<TextLabel*> all, shown;
    node.GetComponentsInChildren(all, true);
    for (TextLabel* label : all)
        if (label->GetNode().ActiveInHierarchy() && !label->Text().empty()) shown.push_back(label);
    return shown;
}

// The overflows of every shown label under node.
inline std::vector<std::string> Overflows(Node& node) {
    std::vector<std::string> found;
    for (TextLabel* label : ShownLabels(node)) {
        const std::string why = Overflow(*label);
        if (!why.empty()) found.push_back("\"" + label->Text() + "\":" + why);
    }
    return found;
}

// A point of the label's layout (box units, origin top-left, y downward) in screen pixels.
inline Vec2 ToScreen(TextLabel& label, float x, float y) {
    const Rect r = label.GetNode().LocalRect();
    return label.GetNode().LocalToScreen().Apply({r.XMin() + x, r.YMax() - y});
}

// The drawn glyphs' bounds in screen pixels; empty when nothing is drawn.
inline Rect InkRect(TextLabel& label) {
    const auto& laid = label.Layout();
    if (!laid.HasInk) return {};
    const Vec2 a = ToScreen(label, laid.InkLeft, laid.InkTop);
    const Vec2 b = ToScreen(label, laid.InkRight, laid.InkBottom);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The screen y of each line's baseline.
inline std::vector<float> Baselines(TextLabel& label) {
    std::vector<float> found;
    for (const auto& line : label.Layout().Lines) found.push_back(ToScreen(label, 0, line.Baseline).y);
    return found;
}

inline bool Overlap(const Rect& a, const Rect& b) {
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

inline std::string Describe(const Rect& r) {
    return Number(r.X) + "," + Number(r.Y) + " " + Number(r.Width) + "x" + Number(r.Height);
}

// Why the label's glyphs come closer than `units` (interface units) to the outline of the capsule
// drawn by shape, or reach outside it; empty when they keep clear.
inline std::string CapsuleClearance(TextLabel& label, Node& shape, float units) {
    const Rect ink = InkRect(label);
    if (ink.Width <= 0) return "";
    const Rect c = shape.ScreenRect();
    const float margin = units * std::abs(shape.PixelsPerUnit());
    // The capsule is the set of points within radius of its middle segment.
    const bool wide = c.Width >= c.Height;
    const float radius = (wide ? c.Height : c.Width) / 2;
    const Vec2 from = wide ? Vec2{c.XMin() + radius, c.Center().y} : Vec2{c.Center().x, c.YMin() + radius};
    const Vec2 to = wide ? Vec2{c.XMax() - radius, c.Center().y} : Vec2{c.Center().x, c.YMax() - radius};
    float closest = radius;
    for (const Vec2 p : {ink.Min(), ink.Max(), Vec2{ink.XMin(), ink.YMax()}, Vec2{ink.XMax(), ink.YMin()}}) {
        const float sx = to.x - from.x, sy = to.y - from.y;
        const float length = sx * sx + sy * sy;
        const float t =
            length > 0 ? std::clamp(((p.x - from.x) * sx + (p.y - from.y) * sy) / length, 0.0f, 1.0f) : 0.0f;
        const float dx = p.x - (from.x + t * sx), dy = p.y - (from.y + t * sy);
        closest = std::min(closest, radius - std::sqrt(dx * dx + dy * dy));
    }
    if (closest >= margin - 0.25f) return "";
    return "\"" + label.Text() + "\" " + Number(closest / std::abs(shape.PixelsPerUnit())) +
           " units from the capsule's outline (ink " + Describe(ink) + ", capsule " + Describe(c) + ")";
}

// The shown labels under root whose glyphs cross a hairline (a divider) under root, or come closer
// to it than `units` (interface units) above or below.
inline std::vector<std::string> TextOverLines(Node& root, float units) {
    std::vector<Hairline*> lines;
    root.GetComponentsInChildren(lines, true);
    std::vector<std::string> found;
    for (TextLabel* label : ShownLabels(root)) {
        const Rect ink = InkRect(*label);
        const float margin = units * std::abs(label->GetNode().PixelsPerUnit());
        for (Hairline* line : lines) {
            if (!line->GetNode().ActiveInHierarchy()) continue;
            const Rect r = line->GetNode().ScreenRect();
            const Rect kept{r.X, r.Y - margin, r.Width, r.Height + 2 * margin};
            if (Overlap(ink, kept))
                found.push_back("\"" + label->Text() + "\" (" + Describe(ink) + ") within " + Number(units) +
                                " units of the line at " + Describe(r));
        }
    }
    return found;
}

// Why the paragraph's row (the label's parent) holds more empty room under its text than one of its
// lines and the padding; empty when it does not.
inline std::string EmptyBand(TextLabel& label, float padding) {
    const Node* row = label.GetNode().Parent();
    if (!row) return "";
    const Rect ink = InkRect(label);
    const Rect box = row->ScreenRect();
    const float ppu = std::abs(label.GetNode().PixelsPerUnit());
    const float empty = box.Height - ink.Height;
    const float allowed = (label.Layout().LineHeight + padding) * ppu;
    if (empty <= allowed + 0.5f) return "";
    return "\"" + label.Text() + "\" leaves " + Number(empty / ppu) + " empty units in its row of " +
           Number(box.Height / ppu) + " (at most " + Number(allowed / ppu) + ")";
}

}  // namespace velmo::testing::text_fit
