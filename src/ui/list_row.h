#pragma once
// A tappable row: a label, a chevron at the right and a hairline divider along the bottom.

#include <functional>

#include "localisation/ui_text.h"
#include "platform/ui2d/handle.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"
#include "ui/ui_role.h"

namespace velmo {

class Hairline;

class ListRow final : public UiControl {
public:
    static ListRow& Create(platform::ui2d::Node& parent, const UiText& label, std::function<void()> pressed);
    LocalizedTextLabel* Label() const { return label.Get(); }
    Hairline* Divider() const { return divider.Get(); }
    // The surface the row sits on; the divider blends over it.
    UiRole SurfaceRole() const;
    void SetSurfaceRole(UiRole value);

private:
    platform::ui2d::Handle<LocalizedTextLabel> label;
    platform::ui2d::Handle<Hairline> divider;
};

}  // namespace velmo
