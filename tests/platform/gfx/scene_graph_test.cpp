// The CPU side of the 3D scene: transforms, active flags, bounds, ray casts and camera projections.
#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "platform/gfx/box_collider.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"

namespace velmo::platform::gfx {
using velmo::ArgumentError;
using velmo::ArgumentNullError;
using velmo::InvalidOperationError;

namespace {

// Compares each component on its own with an absolute tolerance. The checks are non-fatal, so one
// call can report several wrong components.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(EulerDegrees, AppliesZThenXThenY) {
    // Pitch 38, yaw 135: the key light's forward axis of the shared studio preset.
    ExpectNear(EulerDegrees(38, 135, 0) * Vec3{0, 0, 1}, {0.5572f, -0.6157f, -0.5572f});
    // z first, then x: the x axis turned 90 about z lands on y, and x = 90 then tips y onto z.
    ExpectNear(EulerDegrees(90, 0, 90) * Vec3{1, 0, 0}, {0, 0, 1});
    // A positive yaw turns +z towards +x.
    ExpectNear(EulerDegrees(0, 90, 0) * Vec3{0, 0, 1}, {1, 0, 0});
}

TEST(Node, ComposesParentTransformsAndFollowsReparenting) {
    Scene scene;
    Node& a = scene.Root().CreateChild("A");
    a.SetLocalPosition({1, 2, 3});
    a.SetLocalScale(2);
    a.SetLocalEulerAngles({0, 90, 0});
    Node& b = a.CreateChild("B");
    b.SetLocalPosition({0, 0, 1});
    // The parent's scale applies first, then its rotation, then its translation: (0, 0, 1) doubles
    // to (0, 0, 2), yaw 90 turns that to (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3).
    ExpectNear(b.Position(), {1 + 2, 2, 3});
    // This position is in world space, so reading back the origin requires the setter to undo A's
    // offset, turn and scale.
    b.SetPosition({0, 0, 0});
    ExpectNear(b.Position(), {0, 0, 0});
    Node& c = scene.Root().CreateChild("C");
    b.SetParent(c);
    EXPECT_EQ(b.Parent(), &c);
    EXPECT_EQ(scene.Root().FindDescendant("B"), &b);
    // B now hangs under C, so this would close a cycle.
    EXPECT_THROW(c.SetParent(b), ArgumentError);
    EXPECT_THROW(scene.Root().Destroy(), InvalidOperationError);
}

TEST(Node, InactiveParentHidesRenderersAndColliders) {
    Scene scene;
    Node& parent = scene.Root().CreateChild("Parent");
    Node& child = parent.CreateChild("Box");
    auto& box = child.AddComponent<BoxCollider>(Vec3{1, 1, 1});
    auto& renderer = child.AddComponent<MeshRenderer>(std::make_shared<Mesh>("m"));
    renderer.SharedMaterial = std::make_shared<Material>(scene.FindShader(ShaderLibrary::StandardLit));
    Ray down{{0, 5, 0}, {0, -1, 0}};
    EXPECT_TRUE(renderer.IsVisible());
    // Shows that the ray does hit while everything is active; without this the empty results below
    // would prove nothing.
    ASSERT_EQ(scene.RaycastAll(down, 80).size(), 1u);
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_FALSE(renderer.IsVisible());
    EXPECT_TRUE(scene.RaycastAll(down, 80).empty());
    // The parent comes back first, so that the collider's own flag is the only thing left to stop
    // the hit.
    parent.SetActive(true);
    box.Enabled = false;
    EXPECT_TRUE(scene.RaycastAll(down, 80).empty());
}

TEST(BoxCollider, RayCastsHitRotatedScaledBoxesNearestFirst) {
    Scene scene;
    Node& near = scene.Root().CreateChild("Near");
    near.SetLocalPosition({0, 2, 0});
    // The first vector is the full size, not the half size: 0.5 high around y = 2 puts the top
    // face at 2.25.
    near.AddComponent<BoxCollider>(Vec3{1, 0.5f, 1});
    Node& far = scene.Root().CreateChild("Far");
    far.SetLocalPosition({0, 0, 0});
    far.SetLocalScale({2, 2, 2});
    far.SetLocalEulerAngles({0, 45, 0});
    // The second vector moves the box's centre in the node's local space, so the node's scale of 2
    // doubles it along with the size.
    far.AddComponent<BoxCollider>(Vec3{1, 1, 1}, Vec3{0, 0.25f, 0});
    auto hits = scene.RaycastAll({{0, 10, 0}, {0, -1, 0}}, 80);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].GetNode().Name(), "Near");
    EXPECT_NEAR(hits[0].Distance, 10 - 2.25f, 1e-4f);
    EXPECT_EQ(hits[1].GetNode().Name(), "Far");
    EXPECT_NEAR(hits[1].Distance, 10 - (0.5f + 1), 1e-4f);  // centre 0.5 up after scaling, half height 1
    // The rotated box reaches sqrt(2) along x at its corner diagonal, but only 1 along the diagonal's normal.
    EXPECT_TRUE(scene.Raycast({{1.3f, 10, 0}, {0, -1, 0}}, 80).has_value());
    // The turned box covers |x| + |z| up to about 1.414: 1.3 + 0 is inside, 1.3 + 1.3 = 2.6 is
    // not. The near box is only 0.5 wide each way, so it meets neither ray.
    EXPECT_FALSE(scene.Raycast({{1.3f, 10, 1.3f}, {0, -1, 0}}, 80).has_value());
    // Too short a ray, a ray pointing away, and a ray starting inside.
    EXPECT_TRUE(scene.RaycastAll({{0, 10, 0}, {0, -1, 0}}, 5).empty());
    EXPECT_TRUE(scene.RaycastAll({{0, 10, 0}, {0, 1, 0}}, 80).empty());
    auto inside = scene.Raycast({{0, 2, 0}, {1, 0, 0}}, 80);
    ASSERT_TRUE(inside);
    // A ray that starts inside reports zero, not the 0.5 to the face where it leaves.
    EXPECT_EQ(inside->Distance, 0);
}

TEST(Camera, ProjectsWorldPointsToBottomLeftPixelsAndBack) {
    for (bool orthographic : {true, false}) {
        Scene scene;
        Node& node = scene.Root().CreateChild("Camera");
        auto& camera = node.AddComponent<Camera>();
        camera.Orthographic = orthographic;
        camera.OrthographicSize = 5;
        camera.FieldOfView = 40;
        camera.NearClip = 0.1f;
        camera.FarClip = 80;
        camera.SetPixelSize(1280, 720);
        node.SetLocalPosition({0, 17, -11});
        // The view direction is the negated position, so the camera looks at the origin and the
        // origin must land in the middle of the 1280 x 720 picture.
        node.SetLocalRotation(LookRotation({0, -17, 11}));
        Vec3 centre = camera.WorldToScreenPoint({0, 0, 0});
        EXPECT_NEAR(centre.x, 640, 0.01f);
        EXPECT_NEAR(centre.y, 360, 0.01f);
        // Screen z is the depth in world units, here sqrt(410), or about 20.25, for both
        // projections.
        EXPECT_NEAR(centre.z, std::sqrt(17.0f * 17 + 11 * 11), 1e-3f);
        // World +x is screen right; the far side of the board (+z) is screen up.
        EXPECT_GT(camera.WorldToScreenPoint({1, 0, 0}).x, 640);
        EXPECT_GT(camera.WorldToScreenPoint({0, 0, 1}).y, 360);
        for (Vec3 world : {Vec3{3, 0.5f, 2}, Vec3{-6, -0.5f, -4}}) {
            Vec3 screen = camera.WorldToScreenPoint(world);
            Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
            // The ray passes through the point.
            Vec3 toPoint = world - ray.Origin;
            // The length along the ray to the point of it nearest to the world point, given a unit
            // direction. The two coincide only if the ray really passes through that point.
            float along = glm::dot(toPoint, ray.Direction);
            ExpectNear(ray.At(along), world, 1e-3f);
            EXPECT_GT(along, 0);
        }
        // Only y flips, against the pixel height: 720 - 20 = 700.
        EXPECT_EQ(camera.FromTopLeft({10, 20}), Vec2(10, 700));
    }
}

TEST(Bounds, TransformedBoxHoldsEveryCorner) {
    Bounds box = Bounds::FromMinMax({-1, 0, -2}, {1, 0.5f, 2});
    Mat4 m = glm::mat4_cast(EulerDegrees(10, 30, 0));
    // glm matrices are stored by column, so column 3 holds the translation.
    m[3] = Vec4(4, 5, 6, 1);
    Bounds t = box.Transformed(m);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner's sides: i = 5 sets bits 0 and 2, giving (1, 0, 2).
        Vec3 corner{i & 1 ? 1 : -1, i & 2 ? 0.5f : 0, i & 4 ? 2 : -2};
        Vec3 p = Vec3(m * Vec4(corner, 1));
        Bounds grown = t;
        // A little slack on a copy, since corners that define the box lie right on its faces and
        // rounding could put them just outside.
        grown.Extents += Vec3{1e-4f};
        EXPECT_TRUE(grown.Contains(p));
    }
}

TEST(Mesh, RejectsBadIndicesAndComputesFrontFacingNormals) {
    Mesh mesh("t");
    mesh.SetPositions({{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}});
    // Two indices do not make a whole triangle.
    EXPECT_THROW(mesh.SetIndices({0, 1}), ArgumentError);
    // With three vertices the highest valid index is 2.
    EXPECT_THROW(mesh.SetIndices({0, 1, 3}), ArgumentError);
    mesh.SetIndices({0, 1, 2});  // clockwise seen from above
    mesh.RecalculateNormals();
    // The edges from vertex 0 are (2, 0, 0) and (1, 0, -1); their cross product (0, 2, 0)
    // normalises to straight up.
    ExpectNear(mesh.Normals()[0], {0, 1, 0});
    mesh.RecalculateBounds();
    ExpectNear(mesh.LocalBounds().Min(), {-1, 0, -1});
}

TEST(Material, KeepsPropertiesKeywordsAndColourTag) {
    Scene scene;
    // An unknown shader name yields null instead of throwing; the material's constructor is what
    // refuses it.
    EXPECT_EQ(scene.FindShader("Velmo/Matte Ceramic"), nullptr);
    EXPECT_THROW(Material(nullptr), ArgumentNullError);
    // The count is shared by all materials, so the test compares with a starting value instead of
    // assuming zero.
    int before = Material::LiveCount();
    {
        auto m = std::make_shared<Material>(scene.FindShader(ShaderLibrary::StandardLit));
        m->SetColor("_BaseColor", {1, 0.5f, 0.25f, 1});
        m->SetVector("_Volume", {1, 2, 3, 4});
        m->SetFloat("_Smoothness", 0.5f);
        m->EnableKeyword("_EMISSION");
        EXPECT_TRUE(m->IsColor("_BaseColor"));
        // Colours and plain vectors both have four components; only the setter used tells them
        // apart.
        EXPECT_FALSE(m->IsColor("_Volume"));
        EXPECT_EQ(m->GetColor("_BaseColor"), Color(1, 0.5f, 0.25f, 1));
        EXPECT_EQ(m->GetFloat("_Smoothness"), 0.5f);
        EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
        EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
        m->DisableKeyword("_EMISSION");
        EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
        EXPECT_EQ(Material::LiveCount(), before + 1);
    }
    // Leaving the block drops the only owner of the material, which takes it off the count.
    EXPECT_EQ(Material::LiveCount(), before);
}

TEST(Scene, GlobalValuesReadBackAndDefaultToZero) {
    Scene scene;
    scene.SetGlobalFloat("_VelmoGroundY", -0.5f);
    scene.SetGlobalVector("_VelmoStudioBoxMin", {-15, -8, -14, 0});
    EXPECT_EQ(scene.GetGlobalFloat("_VelmoGroundY"), -0.5f);
    EXPECT_EQ(scene.GetGlobalVector("_VelmoStudioBoxMin"), Vec4(-15, -8, -14, 0));
    // Names that were never set read as zero, or as null for a texture, without an error.
    EXPECT_EQ(scene.GetGlobalFloat("_Unknown"), 0.0f);
    EXPECT_EQ(scene.GetGlobalTexture("_VelmoStudio"), nullptr);
}

}  // namespace
}  // namespace velmo::platform::gfx
