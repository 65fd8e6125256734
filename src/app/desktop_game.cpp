#include "app/desktop_game.h"

#include "app/velmo_screens.h"
#include "board/board_shaders.h"
#include "board/board_view.h"
#include "common/log.h"
#include "localisation/locale_bootstrap.h"
#include "platform/audio/mixer.h"
#include "platform/audio_sdl/sdl_audio_device.h"
#include "platform/core/component_host.h"
#include "platform/core/data_folder.h"
#include "platform/core/json_preference_store.h"
#include "platform/desktop/desktop_host.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/texture.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/haptics/vibrator.h"
#include "platform/secure_storage/secure_string_storage.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/draw_list.h"
#include "services/velmo_api_client.h"
#include "shell/app/velmo_app.h"
#include "sound/velmo_audio.h"
#include "ui/game_preferences.h"
#include "ui/ui_screen_root.h"

namespace velmo {

namespace {

// FNV-1a over what the scene renderer reads: every active node's placement, each mesh renderer's
// mesh, material and material values, the camera and the scene's global values. Equal fingerprints
// give the same picture.
class SceneHash {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ULL;
    }
    template <typename T>
    void Add(const T& item) {
        Add(&item, sizeof(item));
    }
    std::uint64_t Value() const { return value; }

private:
    std::uint64_t value = 1469598103934665603ULL;
};

void AddTexture(SceneHash& hash, const platform::gfx::Texture* texture) {
    hash.Add(texture);
    if (texture) hash.Add(texture->Version());
}

std::uint64_t FingerprintOf(const platform::gfx::Scene& scene, const platform::gfx::Camera* camera) {
    namespace gfx = platform::gfx;
    SceneHash hash;
    scene.ForEachActive([&hash](const gfx::Node& node) {
        hash.Add(&node);
        const gfx::Mat4& world = node.LocalToWorld();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) hash.Add(world[c][r]);
        for (const auto& component : node.Components()) {
            const auto* renderer = dynamic_cast<const gfx::MeshRenderer*>(component.get());
            if (!renderer) continue;
            hash.Add(renderer->Enabled);
            // A mesh or texture changed in place keeps its address: its version tells.
            const gfx::Mesh* mesh = renderer->SharedMesh.get();
            hash.Add(mesh);
            if (mesh) hash.Add(mesh->Version());
            const gfx::Material* material = renderer->SharedMaterial.get();
            hash.Add(material);
            if (!material) continue;
            for (const auto& [name, number] : material->Floats()) hash.Add(number);
            for (const auto& [name, vector] : material->Vectors()) hash.Add(vector);
            for (const auto& [name, texture] : material->Textures()) AddTexture(hash, texture.get());
        }
    });
    for (const auto& [name, number] : scene.GlobalFloats()) hash.Add(number);
    for (const auto& [name, vector] : scene.GlobalVectors()) hash.Add(vector);
    for (const auto& [name, texture] : scene.GlobalTextures()) AddTexture(hash, texture.get());
    if (camera) {
        hash.Add(camera->Orthographic);
        hash.Add(camera->OrthographicSize);
        hash.Add(camera->FieldOfView);
        hash.Add(camera->NearClip);
        hash.Add(camera->FarClip);
        hash.Add(camera->BackgroundColor);
        hash.Add(camera->PixelWidth());
        hash.Add(camera->PixelHeight());
    }
    return hash.Value();
}

// Whether the idle time after a frame of `screen` compiles the programs its board may draw with
// later: not on Home (or the short screen on the way to a game), which draw the board still.
bool CompilesAheadOn(ScreenId screen) {
    return screen != ScreenId::None && screen != ScreenId::Home && screen != ScreenId::Starting;
}

}  // namespace

struct DesktopGame::Parts {
    // Destroyed bottom-up: the renderer's GPU copies while the context lives, then the host (the
    // app's components, then the window), the sound output before its mixer, and the stores.
    std::unique_ptr<platform::JsonPreferenceStore> preferences;
    std::unique_ptr<platform::ISecureStringStorage> secureStorage;
    std::unique_ptr<platform::Mixer> mixer;
    std::unique_ptr<platform::AudioDevice> audioDevice;
    platform::DesktopVibrator vibrator;
    std::shared_ptr<VelmoAudioServices> audio;
    platform::gfx::Scene scene{MakeBoardShaderLibrary()};
    std::unique_ptr<platform::DesktopHost> host;
    std::unique_ptr<platform::gfx::SceneRenderer> renderer;
    platform::WeakHandle<VelmoApp> app;
    // Why the game stopped on its own: a shader compiled after the first frame that does not compile.
    std::string failure;

    // A material that cannot be drawn stops the game with its reason, as it would before the first frame.
    void StopOnShaderFailure() {
        if (!renderer || renderer->ShaderFailure().empty() || !failure.empty()) return;
        failure = renderer->ShaderFailure();
        if (host) host->RequestQuit();
    }

    ~Parts() {
        renderer.reset();
        if (host) host->DrawScene = nullptr;
        if (host) host->SceneFingerprint = nullptr;
        if (host) host->ReadyToPresent = nullptr;
        if (host) host->BeforeFirstPicture = nullptr;
        host.reset();
        audioDevice.reset();
        mixer.reset();
        if (GamePreferences::Store() == preferences.get()) GamePreferences::UseStore(nullptr);
    }
};

DesktopGame::DesktopGame() : parts(std::make_unique<Parts>()) {}
DesktopGame::~DesktopGame() = default;

platform::DesktopHost& DesktopGame::Host() {
    return *parts->host;
}
VelmoApp* DesktopGame::App() const {
    return parts->app.Get();
}
platform::WeakHandle<VelmoApp> DesktopGame::AppHandle() const {
    return parts->app;
}

std::unique_ptr<DesktopGame> DesktopGame::Create(const DesktopGameOptions& options, std::string& error) {
    std::unique_ptr<DesktopGame> game(new DesktopGame());
    Parts& p = *game->parts;

    // The interface language is chosen before anything shows text.
    p.preferences = platform::JsonPreferenceStore::OpenDefault();
    LocaleBootstrap::Run(*p.preferences, LocaleBootstrap::DeviceLanguageFromEnvironment());
    GamePreferences::UseStore(p.preferences.get());

    platform::DesktopHostOptions hostOptions;
    hostOptions.Window.Width = options.Width;
    hostOptions.Window.Height = options.Height;
    hostOptions.Window.Hidden = options.HiddenWindow;
    hostOptions.Clock = options.Clock;
    p.host = platform::DesktopHost::Create(hostOptions, error);
    if (!p.host) return nullptr;

    // The programs a frame draws with are compiled as it draws (at the Economy level the ones that
    // tone map in their pass, so that no half-float target is made for a board of opaque objects).
    // Home compiles no more than it draws: each program holds about a megabyte in a software
    // rasteriser. The other keyword variants and twins of the shaders drawn (the route preview's
    // plain twins, the played dice and markers) are compiled in the idle time right after the first
    // frame of a screen that plays the board, before the player can drag, never in the middle of a
    // move. Another look's shaders wait until a frame draws with them (the frame that puts the look
    // on), then theirs follow in the idle time after it on such a screen.
    p.renderer = std::make_unique<platform::gfx::SceneRenderer>();
    p.renderer->SetCompileOnFirstUse(true);
    // The game's renderer is the only one to draw its textures: their CPU copies go once uploaded.
    p.renderer->SetReleaseUploadedPixels(true);
    if (!p.renderer->Initialize(p.scene.Shaders(), error)) return nullptr;

    if (options.Sound) {
        p.mixer = std::make_unique<platform::Mixer>();
        p.audioDevice = platform::AudioDevice::Open(*p.mixer);
        p.audio = std::make_shared<VelmoAudioServices>();
        p.audio->Output = p.mixer.get();
        p.audio->Vibrator = &p.vibrator;
        p.audio->Clock = &p.host->Clock();
        p.audio->Preferences = p.preferences.get();
    }
    p.secureStorage = platform::OpenDesktopSecureStorage();

    platform::DesktopHost& host = *p.host;
    VelmoAppPlatform shell;
    shell.Host = &host.Components();
    shell.Canvas = &host.Canvas();
    shell.Device = &host.Device();
    shell.Input = &host.Input();
    shell.Pacer = &host.Pacer();
    shell.Scene = &p.scene;
    shell.Preferences = p.preferences.get();
    shell.Clock = &host.Clock();
    shell.SecureStorage = p.secureStorage.get();
    shell.DataFolder = platform::DataFolder::Path();
    shell.AppConfig = VelmoApiClient::LoadAppConfig();
    shell.Audio = p.audio;
    shell.Quit = [raw = &host] { raw->RequestQuit(); };
    shell.Screens = VelmoScreens::Make;
    p.app = host.Components().AddComponent<VelmoApp>(std::move(shell));
    // The board frames itself for its camera's size: the window's from the first frame on, so that
    // the first picture is not framed for another size and drawn again.
    if (VelmoApp* root = p.app.Get();
        root && root->Services().Board() && root->Services().Board()->ViewCamera())
        root->Services().Board()->ViewCamera()->SetPixelSize(host.Window().PixelWidth(),
                                                             host.Window().PixelHeight());

    host.DrawScene = [&p](const platform::ui2d::DrawList& interface) {
        VelmoApp* root = p.app.Get();
        BoardView* board = root ? root->Services().Board().Get() : nullptr;
        if (!board || !board->ViewCamera()) return;
        // An opaque page over the whole screen hides the board: nothing of it would show.
        if (platform::ui2d::CoversScreenOpaquely(interface)) return;
        p.renderer->Render(p.scene, *board->ViewCamera(), p.host->Window().PixelWidth(),
                           p.host->Window().PixelHeight());
        p.StopOnShaderFailure();
        // The look's materials that wait on hidden objects (the played dice, the markers) are the look's
        // too: their programs are ready before they show.
        for (const auto& material : board->LookMaterials())
            if (material) p.renderer->NoteMaterialInUse(*material);
        // On the look picker any look may go on next: the idle compile readies every board shader's
        // programs there (not at Home), so the frame that puts the picked look on only draws.
        const ScreenId screen = root->Frame().CurrentScreen();
        if (screen == ScreenId::Collection || screen == ScreenId::BoardPreview)
            for (const std::string_view name : BoardShaderNames()) p.renderer->NoteShaderInUse(name);
        if (CompilesAheadOn(screen) && p.renderer->HasDeferredProgramsInUse())
            p.host->Components().MainQueue()->Post([&p] {
                if (!p.renderer) return;
                p.renderer->CompileDeferredProgramsInUse();
                p.StopOnShaderFailure();
            });
    };
    // The board frames itself for its camera's size: a new window size reaches the camera before the
    // frame's updates, so that the first frame at the new size is framed for it.
    host.InputReceived.Subscribe([&p](const platform::InputEvent& event) {
        // Every component has had its pause (and saved what it keeps) when the event is raised: the
        // preferences reach the disk before the app may be stopped in the background.
        if (event.Kind == platform::InputKind::Pause) p.preferences->Flush();
        if (event.Kind != platform::InputKind::Resize) return;
        VelmoApp* root = p.app.Get();
        BoardView* board = root ? root->Services().Board().Get() : nullptr;
        if (board && board->ViewCamera()) board->ViewCamera()->SetPixelSize(event.Width, event.Height);
    });
    // The first picture is the first screen, built whole.
    host.ReadyToPresent = [&p] {
        VelmoApp* root = p.app.Get();
        return root && root->Frame().CurrentScreen() != ScreenId::None;
    };
    // The first screen's fade-in and a camera glide begun before anything is on screen (Home's
    // settling move) would be waited out unseen, as the first picture waits for a still one: they
    // end at once, and the first picture is their last frame.
    host.BeforeFirstPicture = [&p] {
        VelmoApp* root = p.app.Get();
        if (!root) return;
        if (UiScreenRoot* screen = root->Frame().CurrentScreenRoot().Get()) screen->FinishEntrance();
        if (BoardView* board = root->Services().Board().Get()) board->FinishCameraTransition();
    };
    host.SceneFingerprint = [&p]() -> std::uint64_t {
        VelmoApp* root = p.app.Get();
        BoardView* board = root ? root->Services().Board().Get() : nullptr;
        return FingerprintOf(p.scene, board ? board->ViewCamera() : nullptr);
    };
    return game;
}

const platform::gfx::RenderStats* DesktopGame::SceneStats() const {
    return parts->renderer && parts->renderer->Initialized() ? &parts->renderer->LastStats() : nullptr;
}

const platform::gfx::SceneRenderer& DesktopGame::Renderer() const {
    return *parts->renderer;
}

const std::string& DesktopGame::Failure() const {
    return parts->failure;
}

void DesktopGame::Run() {
    parts->host->Run();
    parts->preferences->Save();
    parts->preferences->Flush();
}

}  // namespace velmo
