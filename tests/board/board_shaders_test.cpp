// The board shaders declare every property that the look's materials set on them, so no value the
// looks choose is silently dropped by the renderer.
#include "board/board_shaders.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board_look_plan.h"
#include "platform/gfx/shader.h"
#include "rules/cosmetic_look.h"
#include "ui/rendered_cosmetic_look.h"

namespace velmo {
namespace {

// Builds the look plan of five skins, finds each material's shader by name and searches its source
// text for the uniform that each property needs. The match is literal, in the vertex or the
// fragment source: the closing semicolon keeps "_Color" from matching "_ColorB", and a declaration
// with other spacing or a precision word is not found.
bool Declares(const platform::gfx::ShaderSource& source, const std::string& type, const std::string& name) {
    const std::string line = "uniform " + type + " " + name + ";";
    return source.Fragment.find(line) != std::string::npos || source.Vertex.find(line) != std::string::npos;
}

TEST(BoardShaders, DeclareEveryPropertyTheLooksSet) {
    platform::gfx::ShaderLibrary library;
    AddBoardShaders(library);
    for (const char* name : {"Velmo/Matte Ceramic", "Velmo/Optical Glass", "Velmo/Projected Caustic"}) {
        ASSERT_NE(library.Find(name), nullptr) << name;
    }
    int checked = 0;
    for (const BoardSkin skin : {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                                 BoardSkin::Obsidian, BoardSkin::Celadon}) {
        const auto plan = BoardLookPlan::Build(CosmeticLook::FromLegacy(skin).ResolveForRendering(), {});
        for (const BoardMaterialSpec* m : plan.Materials()) {
            const auto shader = library.Find(m->Shader);
            // Stops the test here, since the checks below dereference the shader.
            ASSERT_NE(shader, nullptr) << m->Shader;
            for (const auto& [property, value] : m->Colors) {
                // A miss does not stop the loop, so one run names every property that is missing.
                EXPECT_TRUE(Declares(shader->Source(), "vec4", property)) << m->Shader << " " << property;
                ++checked;
            }
            // Colours and vectors both have to be vec4 uniforms; only the floats differ.
            for (const auto& [property, value] : m->Vectors) {
                EXPECT_TRUE(Declares(shader->Source(), "vec4", property)) << m->Shader << " " << property;
                ++checked;
            }
            for (const auto& [property, value] : m->Floats) {
                EXPECT_TRUE(Declares(shader->Source(), "float", property)) << m->Shader << " " << property;
                ++checked;
            }
        }
    }
    // Guards against plans that come back nearly empty, which would pass the loops unchecked.
    EXPECT_GT(checked, 100);
    // The loops cover colours, vectors and floats only, so this sampler is checked by name.
    EXPECT_TRUE(Declares(OpticalGlassShaderSource(), "sampler2D", "_CameraOpaqueTexture"));
    EXPECT_EQ(OpticalGlassShaderSource().Queue, platform::gfx::ShaderQueue::Transparent);
    EXPECT_FALSE(ProjectedCausticShaderSource().CastsShadows);
}

}  // namespace
}  // namespace velmo
