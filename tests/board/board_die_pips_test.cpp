// Which faces of a die show their pips: a face whose pips would span fewer pixels than
// MinimumPipPixels on the screen, across the direction in which the face is foreshortened, is left
// plain, and so is a face turned away. No GPU needed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "board/board_die_visual.h"
#include "board/board_view.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"
#include "platform/gfx/scene.h"

namespace velmo {
namespace {

using namespace platform::gfx;

constexpr float Pi = 3.14159265f;

class DiePipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto create = [](const std::string& name, const BoardDieVisual::MeshPtr& mesh, Vec3 at,
                         Node& parent) {
            Node& node = parent.CreateChild(name);
            node.SetLocalPosition(at);
            return &node.AddComponent<MeshRenderer>(mesh);
        };
        die = std::make_unique<BoardDieVisual>("Die", scene.Root(), std::make_shared<Mesh>(),
                                               std::make_shared<Mesh>(), create);
        die->Scale = BoardView::DieScale;
        die->Place(1, {0, 0, 0}, 0);  // face 1 up, face 5 towards +z, face 3 towards +x
        camera = &scene.Root().CreateChild("Camera").AddComponent<Camera>();
        camera->SetPixelSize(1280, 720);
    }
    // Looks at the die's centre from `distance` away, `elevation` degrees above the table, from the
    // +z side turned by `azimuth` degrees about +y.
    void Look(float elevation, float azimuth, float distance, bool orthographic) {
        const float e = elevation * Pi / 180, a = azimuth * Pi / 180;
        const Vec3 from = Vec3{std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)} * distance;
        camera->Orthographic = orthographic;
        camera->OrthographicSize = 4;
        camera->FieldOfView = 20;
        camera->GetNode().SetLocalPosition(from);
        const Vec3 up = std::abs(elevation) > 89 ? Vec3{0, 0, -1} : Vec3{0, 1, 0};
        camera->GetNode().SetLocalRotation(LookRotation(-from, up));
    }
    // The pixels a pip spans seen face-on from this distance: its diameter over the view's height.
    float FaceOn(float distance, bool orthographic) const {
        const float viewHeight = orthographic ? 2 * camera->OrthographicSize
                                              : 2 * distance * std::tan(camera->FieldOfView * Pi / 360);
        return 2 * BoardDieVisual::PipRadius * BoardView::DieScale * camera->PixelHeight() / viewHeight;
    }
    int ShownPips(int face) const {
        int shown = 0;
        const auto& pips = die->Pips();
        for (auto* pip : pips)
            if (pip->GetNode().Name() == "Pip " + std::to_string(face) && pip->GetNode().ActiveSelf())
                ++shown;
        return shown;
    }

    Scene scene;
    std::unique_ptr<BoardDieVisual> die;
    Camera* camera = nullptr;
};

TEST_F(DiePipsTest, APipSpansItsForeshortenedDiameter) {
    // A small circle seen at elevation e above its plane spans d * sin(e) across; a face turned away
    // spans nothing.
    struct Case {
        float elevation, azimuth;
        bool orthographic;
    };
    const Case cases[] = {{90, 0, true}, {61, 0, true}, {30, 0, false}, {61, 90, false}, {20, 180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "elevation " << c.elevation << " azimuth " << c.azimuth
                                        << (c.orthographic ? " orthographic" : " perspective"));
        const float distance = 30;
        Look(c.elevation, c.azimuth, distance, c.orthographic);
        const float full = FaceOn(distance, c.orthographic), e = c.elevation * Pi / 180;
        // The near side face: 5 from the front, 3 from the right, 2 from behind.
        const int side = c.azimuth == 0 ? 5 : (c.azimuth == 90 ? 3 : 2);
        const int opposite = 7 - side;
        EXPECT_NEAR(die->PipPixels(1, *camera), full * std::sin(e), full * 0.03f);
        EXPECT_NEAR(die->PipPixels(side, *camera), full * std::cos(e), full * 0.03f);
        // Turned away, or exactly edge-on from straight above.
        EXPECT_NEAR(die->PipPixels(6, *camera), 0, 0.01f);
        EXPECT_NEAR(die->PipPixels(opposite, *camera), 0, 0.01f);
    }
}

TEST_F(DiePipsTest, FacesSeenTooNearlyEdgeOnGoPlainAndComeBackWhenTurnedTowardsTheCamera) {
    struct Case {
        float elevation;
        int pixelHeight;
        bool frontShown;  // face 5, the side towards the camera
    };
    // The game's camera stands 61 degrees high; from that far away a side face's pips are a pixel or
    // two tall, where a lower camera or a larger window makes them large enough to read.
    const Case cases[] = {
        {84, 720, false}, {84, 1080, false}, {61, 720, true}, {30, 720, true}, {84, 4320, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "elevation " << c.elevation << " at " << c.pixelHeight << " px");
        camera->SetPixelSize(c.pixelHeight * 16 / 9, c.pixelHeight);
        Look(c.elevation, 0, 30, false);
        ASSERT_EQ(die->PipPixels(5, *camera) >= BoardDieVisual::MinimumPipPixels, c.frontShown);
        die->FitPipsTo(*camera);
        EXPECT_EQ(ShownPips(1), 1);
        EXPECT_EQ(ShownPips(5), c.frontShown ? 5 : 0);
        for (int hidden : {2, 6}) EXPECT_EQ(ShownPips(hidden), 0) << "face " << hidden << " is turned away";
        EXPECT_EQ(ShownPips(3) + ShownPips(4), 0) << "the left and right faces are edge-on";
    }
}

}  // namespace
}  // namespace velmo
