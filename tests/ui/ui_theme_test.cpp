// The current skin, its change notice, and the bindings that keep labels and images in step.
#include "ui/ui_theme.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"
#include "platform/window/input_frame.h"
#include "ui/demand_rendering.h"
#include "ui/legacy_theme_binding.h"
#include "ui/theme_binding.h"
#include "ui/theme_catalog.h"

namespace velmo {
namespace {

using platform::ui2d::Image;
using platform::ui2d::Node;

// Checks that one current skin drives the colours of labels, images, buttons and input fields.
// Setting a different skin raises a notice; enabled bindings answer it by looking up their role in
// the new palette and recolouring their graphic, and the render pacer is asked for full-rate
// drawing. The legacy bindings first work out a role from a colour of the old board theme, then
// follow the skin in the same way. The skin is shared by all tests here, so the fixture sets it to
// Solstice before and after each one.
class UiThemeTest : public ::testing::Test {
protected:
    void SetUp() override { UiTheme::Set(BoardSkin::Solstice); }
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }
    // Outlives TearDown, so bindings under it still exist when the skin is put back.
    Node root{"root"};
};

// Works on its own copy, so the palette colour passed in is unchanged.
UiColor WithAlpha(UiColor c, float a) {
    c.a = a;
    return c;
}

TEST_F(UiThemeTest, SetRaisesOnceForARealChangeAndNormalisesUnknownSkinsToPrism) {
    int raised = 0;
    ScopedSubscription<> listen(UiTheme::Changed(), [&] { ++raised; });
    // The fixture has already set Solstice, so this repeats the current skin and must stay silent.
    UiTheme::Set(BoardSkin::Solstice);
    EXPECT_EQ(raised, 0);
    UiTheme::Set(static_cast<BoardSkin>(7));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(UiTheme::CurrentSkin(), BoardSkin::Prism);
    // Compares addresses: Palette hands out the catalog's own object, not a copy.
    EXPECT_EQ(&UiTheme::Palette(), &ThemeCatalog::PrismUi());
    // The unknown value 7 was stored as Prism, so asking for Prism now is no change and the count
    // stays at 1.
    UiTheme::Set(BoardSkin::Prism);
    EXPECT_EQ(raised, 1);
    UiTheme::Set(BoardSkin::Celadon);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(&UiTheme::Palette(), &ThemeCatalog::GetUi(BoardSkin::Celadon));
}

// The pacer's view of the platform: nothing moves, nothing is touched.
class StillPlatform : public IRenderPacingPlatform {
public:
    int Interval = 1;
    // The test calls BeginFrame on this before each host step; Input returns a reference to it, so
    // it must live as long as the pacer.
    platform::InputFrame Frame;
    int RenderInterval() const override { return Interval; }
    void SetRenderInterval(int interval) override { Interval = interval; }
    int ScreenWidth() const override { return 960; }
    int ScreenHeight() const override { return 540; }
    platform::ScreenRect SafeArea() const override { return {0, 0, 960, 540}; }
    const platform::InputFrame& Input() const override { return Frame; }
    platform::ui2d::Node* FocusedObject() const override { return nullptr; }
    bool SoftKeyboardVisible() const override { return false; }
};

TEST_F(UiThemeTest, OnlyARealChangeAsksForFullRateDrawing) {
    // Declared before the host, as is the clock, so both outlive the component that uses them.
    StillPlatform still;
    platform::FakeClock clock{1.0 / 60};
    platform::ComponentHost host{clock};
    host.AddComponent<DemandRendering>(still);
    // 120 frames of 1/60 s make two seconds, much longer than the 0.35 s a skin change asks for,
    // so a new deadline cannot be confused with one set at the start.
    for (int i = 0; i < 120; ++i) {
        still.Frame.BeginFrame();
        host.Step();
    }
    ASSERT_NE(DemandRendering::Current(), nullptr);
    const double before = DemandRendering::Current()->ActiveUntil();
    UiTheme::Set(BoardSkin::Solstice);
    // Exact equality is meant: a repeated skin must leave the deadline untouched, not set it again
    // to a nearby time.
    EXPECT_EQ(DemandRendering::Current()->ActiveUntil(), before);
    UiTheme::Set(BoardSkin::Obsidian);
    // The deadline counts from the clock's real time at the moment of the change.
    EXPECT_NEAR(DemandRendering::Current()->ActiveUntil(), clock.RealtimeSinceStartup() + 0.35, 1e-6);
}

TEST_F(UiThemeTest, BindingClampsItsMultiplierAndFollowsSkinChanges) {
    auto& label = root.CreateChild("label").AddComponent<platform::ui2d::TextLabel>();
    // 1.5 is clamped to 1, leaving the Accent colour as the palette has it; the -0.2 below is
    // clamped to 0, which makes the label fully transparent.
    ThemeBinding::Bind(&label, UiRole::Accent, 1.5f);
    EXPECT_EQ(label.GetColor(), ThemeCatalog::SolsticeUi().Accent());
    ThemeBinding::Bind(&label, UiRole::Muted, -0.2f);
    EXPECT_EQ(label.GetColor(), WithAlpha(ThemeCatalog::SolsticeUi().Muted(), 0));

    auto& image = root.CreateChild("image").AddComponent<Image>();
    ThemeBinding::Bind(&image, UiRole::Danger, 0.6f);
    // Binding the same image again reuses its binding and replaces the role. Two bindings on one
    // graphic would both answer a skin change, and the colour would depend on their order.
    ThemeBinding& again = ThemeBinding::Bind(&image, UiRole::Ink, 0.6f);
    int bindings = 0;
    for (const auto& c : image.GetNode().Components())
        bindings += dynamic_cast<ThemeBinding*>(c.get()) ? 1 : 0;
    EXPECT_EQ(bindings, 1);
    EXPECT_EQ(again.Role(), UiRole::Ink);
    UiTheme::Set(BoardSkin::HighContrast);
    EXPECT_EQ(image.GetColor(), WithAlpha(ThemeCatalog::HighContrastUi().Ink(), 0.6f));

    EXPECT_THROW(ThemeBinding::Bind(nullptr, UiRole::Ink), ArgumentNullError);
}

TEST_F(UiThemeTest, ADisabledBindingMissesChangesAndCatchesUpWhenEnabled) {
    Node& node = root.CreateChild("image");
    auto& image = node.AddComponent<Image>();
    ThemeBinding::Bind(&image, UiRole::Paper);
    node.SetActive(false);
    UiTheme::Set(BoardSkin::Obsidian);
    // The inactive node missed the notice and still shows Solstice. Activating it must apply the
    // current skin by itself, because no second notice is raised.
    EXPECT_EQ(image.GetColor(), ThemeCatalog::SolsticeUi().Paper());
    node.SetActive(true);
    EXPECT_EQ(image.GetColor(), ThemeCatalog::GetUi(BoardSkin::Obsidian).Paper());
}

TEST_F(UiThemeTest, BindingWithoutAGraphicDoesNothing) {
    Node& node = root.CreateChild("empty");
    auto& binding = node.AddComponent<ThemeBinding>();
    // Added directly instead of through Bind, the binding has no graphic; both this call and the
    // skin change after it must do nothing.
    binding.Apply();
    UiTheme::Set(BoardSkin::Prism);
    // A graphic added later is found by the next apply.
    auto& image = node.AddComponent<Image>();
    // Configure applies at once, and the skin is already Prism, so the new image takes Prism's
    // Wall without another change.
    binding.Configure(UiRole::Wall, 1);
    EXPECT_EQ(image.GetColor(), ThemeCatalog::PrismUi().Wall());
}

TEST_F(UiThemeTest, LegacyLabelsAreRecognisedByTheThemeColours) {
    const BoardTheme& theme = ThemeCatalog::Solstice();
    struct Case {
        UiColor color;
        // Empty when the colour matches nothing in the theme. Panel and Background both map to
        // Paper, so a role does not tell which of the two it came from.
        std::optional<UiRole> role;
    } cases[] = {
        {theme.Ink, UiRole::Ink},
        {theme.Muted, UiRole::Muted},
        {theme.Accent, UiRole::Accent},
        {theme.Panel, UiRole::Paper},
        {theme.Background, UiRole::Paper},
        {theme.White, UiRole::Ink},
        {{0.9f, 0.1f, 0.1f, 1}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LegacyThemeBinding::Recognize(c.color, theme, true), c.role);
    // White counts as Ink only when the last argument is true; with false it is not recognised.
    EXPECT_EQ(LegacyThemeBinding::Recognize(theme.White, theme, false), std::nullopt);
    // Contrast's light checkers are its own colour, not its ink.
    EXPECT_EQ(
        LegacyThemeBinding::Recognize(ThemeCatalog::HighContrast().White, ThemeCatalog::HighContrast(), true),
        UiRole::Ink);
    // Channels may differ slightly and alpha is ignored: a difference of 0.0005 passes even with
    // alpha 1 against 0.1, while 0.002 in one channel fails.
    EXPECT_TRUE(LegacyThemeBinding::Same({0.5f, 0.5f, 0.5f, 1}, {0.5005f, 0.5f, 0.4995f, 0.1f}));
    EXPECT_FALSE(LegacyThemeBinding::Same({0.5f, 0.5f, 0.5f, 1}, {0.502f, 0.5f, 0.5f, 1}));

    auto& panel = root.CreateChild("panel").AddComponent<platform::ui2d::TextLabel>();
    const UiColor panelColor = WithAlpha(theme.Panel, 0.5f);
    panel.SetColor(panelColor);
    // The half-transparent panel is recognised because alpha plays no part in matching. Its 0.5 is
    // kept as the multiplier, so after the skin change it shows Celadon's Paper at half alpha.
    ASSERT_NE(LegacyThemeBinding::BindRecognized(&panel, panelColor, theme, true), nullptr);
    auto& red = root.CreateChild("red").AddComponent<platform::ui2d::TextLabel>();
    red.SetColor({0.9f, 0.1f, 0.1f, 1});
    // An unrecognised colour gets no binding, so the red label keeps its colour through the skin
    // change below.
    EXPECT_EQ(LegacyThemeBinding::BindRecognized(&red, red.GetColor(), theme, true), nullptr);

    UiTheme::Set(BoardSkin::Celadon);
    EXPECT_EQ(panel.GetColor(), WithAlpha(ThemeCatalog::GetUi(BoardSkin::Celadon).Paper(), 0.5f));
    EXPECT_EQ(red.GetColor(), UiColor(0.9f, 0.1f, 0.1f, 1));
}

TEST_F(UiThemeTest, LegacyButtonsAndFieldsTakeTheirRoles) {
    Node& node = root.CreateChild("button");
    auto& background = node.AddComponent<Image>();
    auto& button = node.AddComponent<platform::ui2d::Selectable>();
    Node& titleNode = node.CreateChild("title");
    auto& title = titleNode.AddComponent<platform::ui2d::TextLabel>();
    LegacyThemeBinding* titleBinding = LegacyThemeBinding::BindRecognized(
        &title, ThemeCatalog::Solstice().Ink, ThemeCatalog::Solstice(), true);
    ASSERT_NE(titleBinding, nullptr);
    LegacyThemeBinding& binding = LegacyThemeBinding::BindButton(&button, &background, &title, false, false);
    // BindButton takes over the title and switches off the label's earlier binding, so that only
    // one of them sets its colour.
    EXPECT_FALSE(titleBinding->Enabled());
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    // A plain button lies 8% of the way from Paper to Ink: a channel of 1 in Paper and 0 in Ink
    // would give 0.92.
    const UiColor toward = p.Paper() + (p.Ink() - p.Paper()) * 0.08f;
    EXPECT_EQ(background.GetColor(), toward);
    EXPECT_EQ(title.GetColor(), p.Ink());
    EXPECT_EQ(binding.Tints().Pressed, UiColor(0.84f, 0.84f, 0.84f, 1));
    EXPECT_EQ(binding.Tints().Disabled, UiColor(1, 1, 1, 0.32f));

    Node& primaryNode = root.CreateChild("primary");
    auto& primaryBackground = primaryNode.AddComponent<Image>();
    auto& primaryButton = primaryNode.AddComponent<platform::ui2d::Selectable>();
    auto& primaryTitle = primaryNode.CreateChild("t").AddComponent<platform::ui2d::TextLabel>();
    LegacyThemeBinding::BindButton(&primaryButton, &primaryBackground, &primaryTitle, true, false);
    // Bound under Solstice and checked under Prism, so the colours below must have come through
    // the change notice.
    UiTheme::Set(BoardSkin::Prism);
    EXPECT_EQ(primaryBackground.GetColor(), ThemeCatalog::PrismUi().Accent());
    EXPECT_EQ(primaryTitle.GetColor(), ThemeCatalog::PrismUi().OnWall());

    Node& fieldNode = root.CreateChild("field");
    auto& field = fieldNode.AddComponent<platform::ui2d::InputField>();
    // Initialize must colour the field straight away, since no skin change follows it.
    fieldNode.AddComponent<LegacyInputThemeBinding>().Initialize(&field);
    EXPECT_EQ(field.CaretColor, ThemeCatalog::PrismUi().Ink());
    EXPECT_EQ(field.SelectionColor, WithAlpha(ThemeCatalog::PrismUi().Accent(), 0.25f));
}

}  // namespace
}  // namespace velmo
