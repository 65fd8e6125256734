/*
 * Switches the current skin in a fixed order: the new value is stored before Changed is raised, so
 * a Palette read inside a handler already gets the new colours.
 */
#include "ui/ui_theme.h"

#include "ui/demand_rendering.h"
#include "ui/theme_catalog.h"

namespace velmo {

const UiPalette& UiTheme::Palette() {
    return ThemeCatalog::GetUi(current);
}

void UiTheme::Set(BoardSkin skin) {
    const BoardSkin normalised = ThemeCatalog::Get(skin).Id;
    if (normalised == current) return;
    current = normalised;
    DemandRendering::RequestFullRate(0.35f);
    Changed().Raise();
}

Event<>& UiTheme::Changed() {
    static Event<> changed;
    return changed;
}

}  // namespace velmo
