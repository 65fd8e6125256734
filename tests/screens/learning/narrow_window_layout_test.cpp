// The lessons library on the small section context in every window shape the game opens in, a tall
// one among them: its progress block never lies over its lesson groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "localisation/game_locale.h"
#include "platform/ui2d/node.h"
#include "screens/learning/lessons_library_screen.h"
#include "screens/section_context.h"
#include "screens/window_shapes.h"
#include "shell/screen_nodes.h"
#include "shell/text_fit.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

class WindowShapes : public WindowShapeFixture {
protected:
    void SetUp() override {
        WindowShapeFixture::SetUp();
        if (IsSkipped()) return;
        lessons = std::make_unique<LessonsLibraryScreen>(context->Context());
        Settle();
    }
    void ReleaseScreens() override { lessons.reset(); }

    std::unique_ptr<LessonsLibraryScreen> lessons;
};

// The library's progress block and its lesson groups never lie over one another, and every group
// can be reached by scrolling the list.
TEST_P(WindowShapes, TheLessonsLibraryKeepsItsProgressClearOfItsGroups) {
    for (const auto language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Russian");
        GameLocale::SetLanguage(language);
        lessons->ShowTrainingLibrary();
        ASSERT_EQ(context->frame->CurrentScreen(), ScreenId::Lessons);
        Settle();
        ASSERT_TRUE(context->frame->CurrentScreenRoot());
        Node& root = context->frame->CurrentScreenRoot()->Rect();
        std::vector<Node*> progress;
        for (const char* name : {"Continue learning", "Learning rules", "Completed lesson count"})
            if (Node* node = FindNamed(&root, name)) progress.push_back(node);
        ASSERT_EQ(progress.size(), 3u);
        for (int g = 0;; ++g) {
            Node* row = FindNamed(&root, "Open lesson group " + std::to_string(g));
            if (!row) {
                EXPECT_GT(g, 1);
                break;
            }
            ASSERT_TRUE(row->ActiveInHierarchy());
            for (Node* node : progress)
                EXPECT_FALSE(text_fit::Overlap(node->ScreenRect(), row->ScreenRect()))
                    << node->Name() << " at " << text_fit::Describe(node->ScreenRect()) << " over "
                    << row->Name() << " at " << text_fit::Describe(row->ScreenRect());
        }
        EXPECT_EQ(text_fit::Overflows(root), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapes, EveryWindowShape(), WindowShapeName);

}  // namespace
}  // namespace velmo::testing
