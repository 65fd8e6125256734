#pragma once
// The window shapes the game opens in, a tall one among them, for a page's layout tests on the small
// section context: a fixture made at each shape's size, and the shapes to instantiate it with.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "localisation/game_locale.h"
#include "platform/ui2d/node.h"
#include "screens/section_context.h"
#include "support/interface_fonts.h"

namespace velmo::testing {

struct WindowShape {
    const char* name;
    int width, height;
};

// Wide, large and tall; each named after itself in the test's name.
inline auto EveryWindowShape() {
    return ::testing::Values(WindowShape{"Wide", 1280, 720}, WindowShape{"Large", 1920, 1080},
                             WindowShape{"Tall", 960, 1080});
}
inline std::string WindowShapeName(const ::testing::TestParamInfo<WindowShape>& info) {
    return info.param.name;
}

// A section context at the shape's size (skipped without the interface fonts). A test's fixture
// builds its screens in SetUp after this one's, and lets them go in ReleaseScreens.
class WindowShapeFixture : public ::testing::Test, public ::testing::WithParamInterface<WindowShape> {
protected:
    using Node = platform::ui2d::Node;

    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        context = std::make_unique<SectionContext>(std::nullopt, GetParam().width, GetParam().height);
    }
    void TearDown() override {
        GameLocale::SetLanguage(UiLanguage::English);
        ReleaseScreens();
        context.reset();
    }
    virtual void ReleaseScreens() {}

    void Settle() {
        for (int i = 0; i < 20; ++i) context->Frame();
        context->canvas.ForceLayout();
    }
    std::unique_ptr<SectionContext> context;
};

}  // namespace velmo::testing
