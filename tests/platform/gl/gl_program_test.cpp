// Shader programs built on an offscreen context: a good pair links, and each failing step says
// which it was and leaves the driver's words in the error.
#include "platform/gl/gl_program.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"

namespace velmo::platform {
namespace {

constexpr const char* Vertex = "#version 300 es\nlayout(location = 0) in vec2 aPosition;\n"
                               "void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
constexpr const char* Fragment = "#version 300 es\nprecision mediump float;\nout vec4 outColour;\n"
                                 "void main() { outColour = vec4(1.0); }\n";
// Reads a varying that the vertex stage never writes: both stages compile, the link fails.
constexpr const char* UnmatchedFragment = "#version 300 es\nprecision mediump float;\nin vec4 vMissing;\n"
                                          "out vec4 outColour;\nvoid main() { outColour = vMissing; }\n";

class GlProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = DesktopWindow::Create({.Title = "gl test", .Width = 16, .Height = 16, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
    }
    std::unique_ptr<DesktopWindow> window;
};

TEST_F(GlProgramTest, AGoodPairLinksIntoAProgram) {
    std::string error;
    const unsigned program = gl::LinkProgram(Vertex, Fragment, error);
    ASSERT_NE(program, 0u) << error;
    EXPECT_TRUE(glIsProgram(program));
    glDeleteProgram(program);
}

TEST_F(GlProgramTest, EachFailingStepIsNamed) {
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* prefix;
    };
    const Case cases[] = {
        {"#version 300 es\nvoid main() { gl_Position = nonsense; }\n", Fragment, "vertex stage: "},
        {Vertex, "#version 300 es\nvoid main() { broken( }\n", "fragment stage: "},
        {Vertex, UnmatchedFragment, "link: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(gl::LinkProgram(c.vertex, c.fragment, error), 0u) << c.prefix;
        EXPECT_EQ(error.rfind(c.prefix, 0), 0u) << error;
        EXPECT_GT(error.size(), std::string(c.prefix).size()) << "the driver's log is kept";
    }
}

}  // namespace
}  // namespace velmo::platform
