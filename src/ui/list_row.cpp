/*
 * Builds a tappable row in code: Create hangs the label, chevron and divider under the row's
 * Visual node, and the surface role is kept by the divider, not by the row.
 */
#include "ui/list_row.h"

#include "ui/glyph.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"

namespace velmo {

ListRow& ListRow::Create(platform::ui2d::Node& parent, const UiText& text, std::function<void()> pressed) {
    ListRow& row = Make<ListRow>(parent, "ListRow");
    platform::ui2d::Node& visual = *row.Visual();
    auto& label = UiElements::Label(visual, "Label", text, 24, UiRole::Ink, 500, false, true);
    UiElements::Stretch(label.GetNode());
    // Set after the stretch, so only the right edge moves: the text ends 32 units short, leaving
    // room for the chevron.
    label.GetNode().SetOffsetMax({-32, 0});
    row.label = platform::ui2d::Handle<LocalizedTextLabel>(&label);

    Glyph& chevron = UiElements::Shape<Glyph>(visual, "Chevron", UiRole::Muted);
    chevron.Kind = GlyphKind::Chevron;
    chevron.GetNode().SetAnchors({1, 0.5f}, {1, 0.5f});
    chevron.GetNode().SetAnchoredPosition({-10, 0});
    chevron.GetNode().SetSizeDelta({28, 28});

    Hairline& line = UiElements::Shape<Hairline>(visual, "Divider", UiRole::Ink);
    line.BindOver(UiRole::Ink, 0.13f);
    line.GetNode().SetAnchors({0, 0}, {1, 0});
    // The anchors already span the row's width, so a delta of 0 adds nothing to it.
    line.GetNode().SetSizeDelta({0, 1.5f});
    line.GetNode().SetAnchoredPosition({0, 0});
    row.divider = platform::ui2d::Handle<Hairline>(&line);
    if (pressed) row.Clicked.Subscribe(std::move(pressed));
    return row;
}

UiRole ListRow::SurfaceRole() const {
    const Hairline* line = divider.Get();
    return line ? line->SurfaceRole() : UiRole::Paper;
}

void ListRow::SetSurfaceRole(UiRole value) {
    // Without a divider the value is dropped and SurfaceRole answers Paper.
    if (Hairline* line = divider.Get()) line->SetSurfaceRole(value);
}

}  // namespace velmo
