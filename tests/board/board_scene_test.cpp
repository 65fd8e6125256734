// The board scene as Initialize builds it: names, hit boxes, the rig, the starting position, the die
// visual and the tear-down of everything the view generated. No GPU needed.
#include <gtest/gtest.h>

#include <set>

#include "board/board_die_visual.h"
#include "board/board_hits.h"
#include "board/board_view.h"
#include "board/studio_lighting.h"
#include "common/errors.h"
#include "platform/gfx/box_collider.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/texture.h"

namespace velmo {
namespace {

using namespace platform::gfx;

// Checks the built board without drawing anything: a fresh scene and view are made for each
// fixture test, nodes are looked up by name, and their transforms, colliders and meshes are
// compared with expected numbers. Later tests drive a die directly, measure its pips against the
// body's shape, and send a ray from a projected point back into the scene. The last test does
// without the fixture, because it has to destroy the view itself and then inspect what remains.
class BoardSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<BoardView>(BoardViewPlatform{.Scene = &scene});
        view->Initialize();
        world = scene.Root().FindDescendant("Sculptural board");
    }
    // A bare call is already a check: the expectation inside fails with the name in its message,
    // so callers that only care about existence ignore the result.
    Node& Find(const std::string& name) {
        Node* node = scene.Root().FindDescendant(name);
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }

    // Declared before the view, so it is destroyed after it; the view holds a raw pointer to this
    // scene.
    Scene scene;
    std::unique_ptr<BoardView> view;
    Node* world = nullptr;
};

TEST_F(BoardSceneTest, BuildsTheNamedScene) {
    ASSERT_NE(world, nullptr);
    for (const char* name :
         {"Checkers", "Input markers", "Dice", "Monolithic frame", "Solid ceramic foundation",
          "Left playing court", "Right playing court", "Center spine", "Stage", "Solar backdrop",
          "Cobalt architectural plane", "Optical light on the stage", "Integrated bear-off tray 0",
          "Integrated bear-off tray 1", "Bear off target", "Architectural sunlight",
          "Studio environment reflections"})
        Find(name);
    Node& camera = Find("Board camera");
    EXPECT_EQ(camera.Parent(), view->ViewNode());
    EXPECT_EQ(view->ViewCamera(), camera.GetComponent<Camera>());
    EXPECT_TRUE(view->ViewCamera()->Orthographic);
    EXPECT_FLOAT_EQ(view->ViewCamera()->NearClip, 0.1f);
    EXPECT_FLOAT_EQ(view->ViewCamera()->FarClip, 80);
    EXPECT_TRUE(view->ViewCamera()->AllowHdr);
    for (int i = 0; i < 24; ++i) {
        Node& point = Find("Point " + std::to_string(i));
        // Points 0 to 11 form the row at negative z, 12 to 23 the row facing it.
        EXPECT_EQ(point.LocalPosition().z, i < 12 ? -4.55f : 4.55f);
        Find("Point ring " + std::to_string(i));
        Find("Point ring keyline " + std::to_string(i));
    }
    for (int j = 1; j <= 15; ++j) {
        Find("White checker " + std::to_string(j));
        Find("Black checker " + std::to_string(j));
    }
    for (int k = 1; k <= 4; ++k) Find("Die " + std::to_string(k));
    EXPECT_FALSE(Find("Solar backdrop").GetComponent<MeshRenderer>()->CastShadows);
    EXPECT_FALSE(Find("Point ring 3").GetComponent<MeshRenderer>()->CastShadows);
    EXPECT_TRUE(Find("Left playing court").GetComponent<MeshRenderer>()->CastShadows);
    // A turn about y stores the sine of half its angle in the quaternion's y, so sin(-12°), about
    // -0.208, means a yaw of -24 degrees.
    EXPECT_NEAR(Find("Cobalt architectural plane").LocalRotation().y, std::sin(glm::radians(-12.0f)), 1e-5f);
}

TEST_F(BoardSceneTest, PointHitBoxesAreWiderThanTheirTriangles) {
    for (int i = 0; i < 24; ++i) {
        Node& hit = Find("Point hit " + std::to_string(i));
        auto* box = hit.GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        // The box is 0.99 wide against the triangle's 0.89, so it reaches 0.05 past each side.
        // With its centre at 2.7 and a depth of 3.79 it spans 0.805 to 4.595 in z, which keeps the
        // two rows' boxes apart.
        EXPECT_EQ(box->Size, Vec3(0.99f, 1.25f, 3.79f));
        EXPECT_EQ(hit.GetComponent<PointHit>()->Index, i);
        EXPECT_FLOAT_EQ(std::abs(hit.LocalPosition().z), 2.7f);
        EXPECT_FLOAT_EQ(hit.LocalPosition().x, Find("Point " + std::to_string(i)).LocalPosition().x);
        auto* triangle = Find("Point " + std::to_string(i)).GetComponent<MeshRenderer>();
        EXPECT_NEAR(triangle->SharedMesh->LocalBounds().Size().x, 0.89f, 1e-5f);
    }
    // Display point 0 is the near row's rightmost column; 12 the far row's leftmost.
    EXPECT_NEAR(Find("Point 0").LocalPosition().x,
                (512 + 5.5f * 67.333336f - 492) * BoardView::BoardUnitsPerPixel, 1e-5f);
    // Half a column into the left half is 68 + 33.67 = 101.67 pixels, or -390.33 from the origin
    // at pixel 492. Point 0 works out at 882.33 - 492 = +390.33, so the two columns mirror each
    // other.
    EXPECT_NEAR(Find("Point 12").LocalPosition().x,
                (68 + 0.5f * 67.333336f - 492) * BoardView::BoardUnitsPerPixel, 1e-5f);
    for (int i = 0; i < 2; ++i) {
        Node& tray = Find("Integrated bear-off tray " + std::to_string(i));
        auto* box = tray.GetComponent<BoxCollider>();
        EXPECT_EQ(box->Size, Vec3(0.7f, 1, 4.36f));
        EXPECT_EQ(box->Center, Vec3(0, 0.3f, 0));
        EXPECT_EQ(tray.GetComponent<BearOffHit>()->Player, i);
        // The trays sit diagonally: player 0's at positive x and z, player 1's at negative x and
        // z.
        EXPECT_EQ(tray.LocalPosition(), Vec3(i == 0 ? 6.83f : -6.83f, 0.348f, i == 0 ? 2.28f : -2.28f));
    }
}

TEST_F(BoardSceneTest, ShowsTheStartingPositionWithSharedMeshes) {
    int white = 0, black = 0;
    std::set<const Mesh*> checkerMeshes;
    for (const auto& visual : view->CheckerVisuals()) {
        ASSERT_NE(visual, nullptr);
        // Inserted before the inactive ones are skipped, so hidden spare checkers must share the
        // single mesh too.
        checkerMeshes.insert(visual->Renderer->SharedMesh.get());
        if (!visual->Transform().ActiveSelf()) continue;
        EXPECT_FLOAT_EQ(visual->Transform().LocalScale().x, BoardView::CheckerScale);
        (visual->Sign > 0 ? white : black)++;
    }
    EXPECT_EQ(white, 15);
    EXPECT_EQ(black, 15);
    EXPECT_EQ(checkerMeshes.size(), 1u);
    ASSERT_NE(view->CurrentSnapshot(), nullptr);
    EXPECT_EQ(view->CurrentSnapshot()->Points[0], 15);
    // The sign of a point's count gives the colour: positive for white, negative for black.
    EXPECT_EQ(view->CurrentSnapshot()->Points[12], -15);
    std::set<const Mesh*> pipMeshes;
    for (const auto& die : view->DieVisuals()) {
        ASSERT_NE(die, nullptr);
        EXPECT_FALSE(die->Root().ActiveSelf());
        EXPECT_FLOAT_EQ(die->Scale, BoardView::DieScale);
        // One pip node for each spot on the six faces: 1 + 2 + 3 + 4 + 5 + 6 = 21.
        EXPECT_EQ(die->Pips().size(), 21u);
        for (auto* pip : die->Pips()) pipMeshes.insert(pip->SharedMesh.get());
    }
    EXPECT_EQ(pipMeshes.size(), 1u);
    EXPECT_EQ(scene.GetGlobalFloat("_VelmoGroundY") < 0, true);
}

TEST_F(BoardSceneTest, DieVisualShowsFacesAndHidesOutsideOneToSix) {
    auto& die = *view->DieVisuals()[0];
    EXPECT_EQ(die.Root().GetComponent<BoxCollider>()->Size, Vec3(0.65f, 0.59f, 0.65f));
    die.Place(3, {1, 0.72f, 0}, 30);
    EXPECT_TRUE(die.Root().ActiveSelf());
    EXPECT_EQ(die.Hit().Face, 3);
    EXPECT_EQ(die.Root().LocalScale(), Vec3(BoardView::DieScale));
    // The face value's normal points up after the rotation, whatever the yaw.
    for (int face = 1; face <= 6; ++face) {
        Vec3 up = BoardDieVisual::Rotation(face, 77) * BoardDieVisual::Normals[face];
        EXPECT_NEAR(up.y, 1, 1e-5f) << face;
        // Opposite faces add up to seven, so 7 - face pairs 1 with 6, 2 with 5 and 3 with 4, and
        // their normals must point in opposite directions.
        EXPECT_NEAR(glm::dot(BoardDieVisual::Normals[face], BoardDieVisual::Normals[7 - face]), -1, 1e-6f);
    }
    Quat before = die.Root().LocalRotation();
    die.Place(0, {2, 0.72f, 0}, 90);
    EXPECT_FALSE(die.Root().ActiveSelf());
    EXPECT_EQ(die.Root().LocalPosition(), Vec3(2, 0.72f, 0));
    // A value outside one to six still moves the hidden die but leaves its rotation alone: the yaw
    // of 90 is ignored and the pose from face 3 at yaw 30 stays.
    EXPECT_EQ(die.Root().LocalRotation(), before);
    die.Value(7);
    EXPECT_FALSE(die.Root().ActiveSelf());
    // Pips sit on their faces: face 1's single pip at the top centre, all 21 within the body.
    int onTop = 0;
    for (auto* pip : die.Pips()) {
        Vec3 p = pip->GetNode().LocalPosition();
        EXPECT_LE(std::abs(p.x), 0.3251f);
        EXPECT_LE(std::abs(p.y), 0.2951f);
        // 0.295 is half the 0.59 body height. Positions are local, so the rotation left by the
        // earlier placing does not matter.
        if (std::abs(p.y - 0.295f) < 1e-6f) ++onTop;
    }
    EXPECT_EQ(onTop, 1);
    die.Materials(nullptr, nullptr, true);
    EXPECT_FALSE(die.Body().CastShadows);
    EXPECT_FALSE(die.Pips()[0]->ReceiveShadows);
}

TEST_F(BoardSceneTest, EveryPipLiesOnTheDieBodyNotOffItsRoundedEdges) {
    // The body: a box of the die's size with edges rounded at 0.14. A pip whose rim stood off the
    // surface where the face curves away showed as a dash past the die's outline from above.
    const Vec3 half{BoardDieVisual::BodyWidth / 2, BoardDieVisual::BodyHeight / 2, BoardDieVisual::BodyWidth / 2};
    const float r = 0.14f;
    // Signed distance to the rounded box: negative inside, zero on the surface, positive outside.
    // It measures from an inner box shrunk by r, then subtracts r. At the centre of a face q is
    // 0.14 along that axis and negative on the others, giving 0.14 - 0.14 = 0; at the sharp corner
    // of the full box it gives 0.14 * √3 - 0.14, about 0.10 outside.
    auto offSurface = [&](Vec3 p) {
        const Vec3 q = glm::abs(p) - (half - Vec3(r));
        return glm::length(glm::max(q, Vec3(0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - r;
    };
    const auto& die = *view->DieVisuals()[0];
    int rims = 0;
    for (auto* pip : die.Pips()) {
        const Node& node = pip->GetNode();
        // Starts lower than any distance inside the body, so the first vertex tested replaces it.
        float worst = -1;
        for (const Vec3& v : pip->SharedMesh->Positions()) {
            if (v.y > 1e-6f) continue;  // the rim and the half under the face
            ++rims;
            // Rotates the vertex from the pip's own axes, where y points out of the face, and then
            // shifts it into the die's space.
            worst = std::max(worst, offSurface(node.LocalPosition() + node.LocalRotation() * v));
        }
        EXPECT_LT(worst, 0.002f) << node.Name() << " at (" << node.LocalPosition().x << ", "
                                 << node.LocalPosition().y << ", " << node.LocalPosition().z << ")";
    }
    // Guards the filter above: had it skipped every vertex, worst would stay at -1 and each pip
    // would pass untested.
    EXPECT_GT(rims, 21 * 20);
}

TEST_F(BoardSceneTest, PicksPointsThroughTheCamera) {
    auto& camera = *view->ViewCamera();
    // Set before projecting, since screen coordinates depend on the pixel size.
    camera.SetPixelSize(1280, 720);
    for (int display : {0, 5, 12, 23}) {
        Node& point = Find("Point " + std::to_string(display));
        // Aims 1.5 from the point's origin towards the middle of the board; the sign flips because
        // the rows face each other.
        Vec3 screen = camera.WorldToScreenPoint(point.TransformPoint({0, 0, display < 12 ? 1.5f : -1.5f}));
        auto hits = scene.RaycastAll(camera.ScreenPointToRay({screen.x, screen.y}), 80);
        const PointHit* found = nullptr;
        // The ray may cross other colliders, so hits without a PointHit are passed over and the
        // first one carrying it decides.
        for (const auto& hit : hits)
            if ((found = hit.GetNode().GetComponent<PointHit>())) break;
        ASSERT_NE(found, nullptr) << display;
        EXPECT_EQ(found->Index, display);
    }
}

TEST(BoardSceneLifetime, TearDownReleasesEverythingTheViewMade) {
    Scene scene;
    // Baselines taken before the view exists, so the later checks compare differences and not
    // absolute counts.
    int meshes = Mesh::LiveCount(), materials = Material::LiveCount(), textures = Texture::LiveCount();
    // Weak references, because shared ones would keep the meshes alive and spoil the counts below.
    std::vector<std::weak_ptr<Mesh>> generated;
    {
        // The inner scope destroys the view while the scene lives on, so what is checked
        // afterwards is the view's own clean-up.
        BoardView view(BoardViewPlatform{.Scene = &scene});
        view.Initialize();
        for (const auto& mesh : view.GeneratedMeshes()) generated.push_back(mesh);
        EXPECT_GT(Mesh::LiveCount(), meshes + 30);
        EXPECT_GT(Material::LiveCount(), materials);
        EXPECT_EQ(Texture::LiveCount(), textures + 2);
    }
    EXPECT_EQ(Mesh::LiveCount(), meshes);
    EXPECT_EQ(Material::LiveCount(), materials);
    EXPECT_EQ(Texture::LiveCount(), textures);
    for (const auto& mesh : generated) EXPECT_TRUE(mesh.expired());
    EXPECT_TRUE(scene.Root().Children().empty());
    // The scene must drop its global entry too, as a reference held there would keep the texture
    // alive.
    EXPECT_EQ(scene.GetGlobalTexture("_VelmoStudio"), nullptr);
    EXPECT_THROW(BoardView(BoardViewPlatform{}), ArgumentNullError);
}

}  // namespace
}  // namespace velmo
