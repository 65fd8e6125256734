/*
 * Sizes a lesson row from its measured texts: the button's width comes first, the texts wrap in
 * what is left, and their heights then set the row's height. Layout runs at once from Initialize
 * and later from OnLateUpdate, when the row is marked dirty or its width has changed. A language
 * change invalidates the row while it is enabled.
 */
#include "screens/learning/lesson_list_row_layout.h"

#include <algorithm>
#include <cmath>

#include "localisation/game_locale.h"
#include "shell/section_flow.h"
#include "ui/demand_rendering.h"
#include "ui/ui_elements.h"

namespace velmo {

void LessonListRowLayout::Initialize(platform::ui2d::TextLabel& titleLabel,
                                     platform::ui2d::TextLabel& objectiveLabel,
                                     platform::ui2d::Node& actionRect, platform::ui2d::TextLabel& label,
                                     SectionFlow* owner, float touchHeight) {
    title = platform::ui2d::Handle<platform::ui2d::TextLabel>(&titleLabel);
    objective = platform::ui2d::Handle<platform::ui2d::TextLabel>(&objectiveLabel);
    action = platform::ui2d::Handle<platform::ui2d::Node>(&actionRect);
    actionLabel = platform::ui2d::Handle<platform::ui2d::TextLabel>(&label);
    flow = platform::ui2d::Handle<SectionFlow>(owner);
    target = touchHeight;
    label.SetWrap(true);
    platform::ui2d::Node& labelNode = label.GetNode();
    // These 12 units on each side are the 24 that Layout adds to the button's width and takes off
    // again when it measures the label's height.
    labelNode.SetOffsetMin({12, labelNode.OffsetMin().y});
    labelNode.SetOffsetMax({-12, labelNode.OffsetMax().y});
    Layout();
}

void LessonListRowLayout::Layout() {
    auto* t = title.Get();
    auto* o = objective.Get();
    auto* a = action.Get();
    auto* l = actionLabel.Get();
    if (!t || !o || !a || !l) return;
    platform::ui2d::Node& row = GetNode();
    const float w = row.LocalRect().Width;
    // Kept for the comparison in OnLateUpdate. Layout changes only the row's height, so it does
    // not set itself off again.
    width = w;
    // 1-2. The button is as wide as its text needs, within 112 and a third of the row.
    const float aw = std::clamp(std::ceil(l->PreferredWidth()) + 24, 112.0f, std::max(112.0f, 0.34f * w));
    const float lh = l->PreferredHeight(aw - 24);
    // 3-5. The texts take what is left beside the number column.
    const float tw = std::max(100.0f, w - 62 - 24 - aw - 6);
    // The height is measured at the final text width. In a row 600 wide with a button of 175, the
    // texts get 333.
    const float th = std::max(32.0f, t->PreferredHeight(tw));
    const float oh = std::max(38.0f, o->PreferredHeight(tw));
    UiElements::Box(t->GetNode(), 62, 14, tw, th);
    // The title starts at 14 and 8 units separate the texts, hence th + 22.
    UiElements::Box(o->GetNode(), 62, th + 22, tw, oh);
    // 6-7. The button keeps 14 units above and below it.
    const float bh = std::max(target, lh + 16);
    // The taller of the text stack and the button decides, with 128 as the least. Texts of 32 and
    // 38 need 106 and a button of 60 needs 88, so the row is 128 tall and the button sits at 34.
    const float rh = std::max({th + 28 + 8 + oh, bh + 28, 128.0f});
    UiElements::Box(*a, w - aw - 6, (rh - bh) / 2, aw, bh);
    row.SetSizeDelta({row.SizeDelta().x, rh});
    dirty = false;
    // 8. The rows below move with this one.
    if (auto* f = flow.Get()) f->Invalidate();
    DemandRendering::RequestFullRate(0.15f);
}

void LessonListRowLayout::OnLateUpdate(float) {
    // Before Initialize there is no title and nothing to lay out.
    if (!title.Get()) return;
    if (dirty || GetNode().LocalRect().Width != width) Layout();
}

void LessonListRowLayout::OnEnable() {
    // The language may have changed while the row was disabled and not subscribed, so it is
    // measured again.
    dirty = true;
    if (!subscribed) {
        languageSubscription = GameLocale::Changed().Subscribe([this] { Invalidate(); });
        subscribed = true;
    }
}

void LessonListRowLayout::OnDisable() {
    if (subscribed) GameLocale::Changed().Unsubscribe(languageSubscription);
    subscribed = false;
}

}  // namespace velmo
