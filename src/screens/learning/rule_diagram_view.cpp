/*
 * Puts a rule diagram together from the drawn mesh and text labels on a stage node of fixed size,
 * and scales that stage to fit the root node. Create builds everything once for one chapter,
 * taking the labels from a table in the same coordinates as the mesh, so that both scale as one.
 * Layout remembers the size it fitted, and OnLateUpdate compares against it to fit again after a
 * resize.
 */
#include "screens/learning/rule_diagram_view.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "localisation/l.h"
#include "screens/learning/rule_diagram_graphic.h"
#include "ui/demand_rendering.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"

namespace velmo {

namespace {

using platform::ui2d::Node;
using platform::ui2d::Vec2;

struct DiagramLabel {
    int chapter;
    const char* name;
    const char* text;
    bool key;  // a catalogue key; else shown as written in every language
    float x, y, w, h;
    float font;
    bool number;
};

// The size must match the rows: too many fail to compile, while missing ones would be filled with
// chapter 0 and null texts, which Create would then pick up for chapter 0. Chapter 3 has no
// labels.
constexpr std::array<DiagramLabel, 19> Labels{{
    {0, "Head count", "15", false, 412, 214, 36, 22, 17, true},
    {0, "Home label", "play.diagram_home", true, 296, 87, 135, 28, 18, false},
    {1, "Opening relation", "5 > 3", false, 170, 168, 140, 38, 24, true},
    {1, "Opening winner", "play.diagram_opening", true, 142, 207, 196, 30, 18, false},
    {2, "First distance", "2", false, 367, 159, 42, 30, 20, true},
    {2, "Second distance", "3", false, 279, 133, 42, 30, 20, true},
    {4, "Closed die", "2", false, 369, 169, 38, 28, 20, true},
    {4, "Jump die", "3", false, 359, 120, 38, 28, 20, true},
    {5, "Barrier length", "6", false, 292, 96, 120, 35, 22, true},
    {5, "Ahead label", "play.diagram_ahead", true, 287, 166, 162, 29, 18, false},
    {6, "Bearing distance", "4", false, 363, 64, 38, 30, 20, true},
    {6, "Bearing dice", "4 / 6", false, 172, 187, 136, 34, 24, true},
    {7, "Oin label", "play.diagram_oin", true, 68, 45, 142, 32, 22, true},
    {7, "Mars label", "play.diagram_mars", true, 272, 45, 142, 32, 22, true},
    {7, "Oin count", "15 : 1+", false, 57, 172, 164, 40, 25, true},
    {7, "Mars count", "15 : 0", false, 261, 172, 164, 40, 25, true},
    {7, "Result off label", "play.diagram_off", true, 143, 231, 194, 28, 18, false},
    {8, "Clock increment", "+5", false, 169, 178, 142, 36, 24, true},
    {8, "Clock time", "10:00", false, 169, 119, 142, 36, 25, true},
}};

// Chapters from 8 up all show the clock.
int LabelChapter(int chapter) {
    return chapter >= 8 ? 8 : chapter;
}

}  // namespace

UiText RuleDiagramView::Caption(int chapter) {
    switch (chapter) {
    case 0: return L::T("play.diagram_goal_caption");
    case 1: return L::T("play.diagram_opening_caption");
    case 2: return L::T("play.diagram_dice_caption");
    case 3: return L::T("play.diagram_head_caption");
    case 4: return L::T("play.diagram_closed_caption");
    case 5: return L::T("play.diagram_six_caption");
    case 6: return L::T("play.diagram_bearing_caption");
    case 7: return L::T("play.diagram_result_caption");
    default: return L::T("play.diagram_clock_caption");
    }
}

// Takes the smaller ratio, so the whole stage fits without distortion: 360 by 280 gives min(0.75,
// 1) = 0.75. The floor of 0.1 keeps a root without size from scaling the stage to nothing.
float RuleDiagramView::StageScale(Vec2 s) {
    return std::max(0.1f, std::min(s.x / RuleDiagramGraphic::StageWidth, s.y / RuleDiagramGraphic::StageHeight));
}

Node& RuleDiagramView::Create(Node& parent, int chapter) {
    Node& root = UiElements::Rect("Rule diagram", parent);
    RuleDiagramView& view = root.AddComponent<RuleDiagramView>();
    Node& stage = UiElements::Rect("Diagram coordinate space", root);
    stage.SetSizeDelta({RuleDiagramGraphic::StageWidth, RuleDiagramGraphic::StageHeight});
    view.stage = &stage;

    auto& geometry = UiElements::Shape<RuleDiagramGraphic>(stage, "Diagram geometry", UiRole::Ink);
    UiElements::Stretch(geometry.GetNode());
    geometry.SetChapter(chapter);

    // Negative chapters get the clock's labels, to agree with the default cases of Caption and of
    // the graphic's Figure: -1 and 11 both become 8.
    const int labelChapter = chapter < 0 ? 8 : LabelChapter(chapter);
    for (const DiagramLabel& entry : Labels) {
        if (entry.chapter != labelChapter) continue;
        const UiText text = entry.key ? L::T(std::string_view(entry.text)) : L::Raw(entry.text);
        LocalizedTextLabel& label = UiElements::Label(stage, entry.name, text, entry.font, UiRole::Ink,
                                                      entry.number ? 600 : 500, entry.number, true);
        label.SetRichText(false);
        label.SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
        UiElements::Box(label.GetNode(), entry.x, entry.y, entry.w, entry.h);
    }
    // Needs view.stage, set above; it gives the stage its scale at once instead of at the first
    // late update.
    view.Layout();
    return root;
}

void RuleDiagramView::Layout() {
    size = GetNode().LocalRect().Size();
    const float scale = StageScale(size);
    if (stage) stage->SetLocalScale({scale, scale});
    // Requested only when a layout runs, so a diagram of unchanged size asks for nothing.
    DemandRendering::RequestFullRate(0.15f);
}

void RuleDiagramView::OnLateUpdate(float) {
    const Vec2 now = GetNode().LocalRect().Size();
    const Vec2 d = now - size;
    // Compares squared lengths, so 1e-10 means a change of 0.00001; smaller rounding differences
    // do not start a layout every frame.
    if (d.x * d.x + d.y * d.y >= 1e-10f) Layout();
}

}  // namespace velmo
