// What the loading section screens share: the opening (the frame and its loading text) and the cells
// inset into a row.
#include "localisation/l.h"
#include "shell/velmo_app.h"
#include "ui/ui_elements.h"

namespace velmo {

int VelmoApp::OpenSection(const std::string& name, const UiText& title, Callback back, bool tabs,
                          const char* loadingKey) {
    const int generation = BeginMeta(name, title, std::move(back), tabs);
    MetaText(L::T(loadingKey), 64, false);
    return generation;
}

platform::ui2d::Node& VelmoApp::SectionInset(const std::string& name, platform::ui2d::Node& parent,
                                             float left, float right, float top, float bottom) {
    platform::ui2d::Node& rect = UiElements::Rect(name, parent);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({left, bottom});
    rect.SetOffsetMax({-right, -top});
    return rect;
}

}  // namespace velmo
