#pragma once
// One section screen on the small context (section_context.h) drawn through SDL's offscreen driver
// at 640 by 360, against a test backend on loopback; pictures go to the build tree's test-output
// folder. A test file that uses it opens the offscreen GL context by including
// "platform/offscreen_gl.h" itself.
//
// A test adds its backend routes in AddRoutes (called before the backend serves) and builds the
// screen it looks at from context->Context().
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "screens/section_context.h"
#include "shell/game_panel.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {

class SectionRenderFixture : public ::testing::Test {
protected:
    static constexpr int PictureWidth = 640;
    static constexpr int PictureHeight = 360;
    using Node = platform::ui2d::Node;

    virtual void AddRoutes() {}
    // Whether the client is given the backend's dice-signing key.
    virtual bool TrustsSigningKey() const { return true; }
    // The interface language the context is built in.
    virtual UiLanguage Language() const { return UiLanguage::English; }
    std::string LanguageSuffix() const { return Language() == UiLanguage::English ? "en" : "ru"; }

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AddRoutes();
        server.Start();
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::SetLanguage(Language());
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "screens", .Width = PictureWidth, .Height = PictureHeight, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        context = std::make_unique<SectionContext>(
            R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                (TrustsSigningKey() ? nlohmann::json(server.SigningKeyPem()).dump() : "null") + "}",
            PictureWidth, PictureHeight);
    }
    // The screen under test goes first (a test resets what it built in its own TearDown).
    void TearDown() override {
        context.reset();
        server.Stop();
        GameLocale::SetLanguage(UiLanguage::English);
    }

    void Frame() { context->Frame(); }
    void Settle(int frames = 10) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        return context->RunUntil(done, realSeconds);
    }
    // Lets the screen settle, draws the interface over magenta (so nothing undrawn hides) and
    // writes test-output/<file>.png.
    void DrawPicture(const std::string& file) {
        for (int i = 0; i < 20; ++i) Frame();
        renderer.Clear(1, 0, 1, 1);
        renderer.Render(context->canvas.BuildDrawList(), context->canvas.Atlas());
        auto pixels = platform::ReadFramebuffer(PictureWidth, PictureHeight);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT_ROOT) + "/" + file + ".png",
                                       PictureWidth, PictureHeight, pixels));
    }

    // Where the shown screen lives: the open panel and the current screen (a screen that was left
    // fades out for a moment and is not looked at).
    std::vector<Node*> Shown() {
        std::vector<Node*> roots;
        if (Node* panel = context->panel->Open()) roots.push_back(panel);
        if (Node* screen = context->frame->ScreenRoot().Get()) roots.push_back(screen);
        if (auto* outer = context->frame->CurrentScreenRoot().Get()) roots.push_back(&outer->GetNode());
        return roots;
    }
    // The first active node of that name under `from` (the shown screen by default), depth first;
    // with `control`, the first that is a control.
    Node* Named(const std::string& name, Node* from = nullptr, bool control = false) {
        if (!from) {
            for (Node* root : Shown())
                if (Node* found = Named(name, root, control)) return found;
            return nullptr;
        }
        if (!from->ActiveInHierarchy()) return nullptr;
        if (from->Name() == name && (!control || from->GetComponent<UiControl>())) return from;
        for (int i = 0; i < from->ChildCount(); ++i)
            if (Node* found = Named(name, &from->Child(i), control)) return found;
        return nullptr;
    }
    UiControl* Control(const std::string& name, Node* from = nullptr) {
        Node* node = Named(name, from, true);
        return node ? node->GetComponent<UiControl>() : nullptr;
    }
    // Presses the named control once it takes input (a new screen fades in first); false when there
    // is none.
    bool Press(const std::string& name, Node* from = nullptr) {
        UiControl* control = Control(name, from);
        if (!control) return false;
        for (int i = 0; i < 30 && !control->IsInteractable(); ++i) Frame();
        control->Activate();
        Frame();
        return true;
    }
    // Whether a shown label reads the catalogue text of `key`.
    bool Shows(const std::string& key) {
        const std::string text = L::T(key).Resolve();
        for (Node* root : Shown()) {
            std::vector<LocalizedTextLabel*> labels;
            root->GetComponentsInChildren(labels);
            for (auto* label : labels)
                if (label->Text() == text) return true;
        }
        return false;
    }

    backend::TestBackend server;
    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::unique_ptr<SectionContext> context;
};

}  // namespace velmo::testing
