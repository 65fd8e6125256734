/*
 * Writes one framebuffer PNG per accepted path: Begin vets the path before any routine starts,
 * then Capture waits, reads, writes and destroys the component.
 */
#include "shell/runtime_smoke_capture.h"

#include <system_error>

#include "common/log.h"
#include "platform/gfx2d/ui_renderer.h"

namespace velmo {

std::filesystem::path RuntimeSmokeCapture::OutputRoot() {
#if defined(VELMO_DEVELOPMENT_BUILD) && defined(VELMO_TEST_OUTPUT_ROOT)
    return std::filesystem::path(VELMO_TEST_OUTPUT_ROOT).lexically_normal();
#else
    // An empty root makes Allowed refuse every path, so builds lacking either macro capture
    // nothing.
    return {};
#endif
}

bool RuntimeSmokeCapture::Allowed(const std::filesystem::path& path) {
    const std::filesystem::path root = OutputRoot();
    if (root.empty() || !path.is_absolute()) return false;
    // Normalising first exposes climbing paths: with root /out, /out/a/../../etc/x.png becomes
    // /etc/x.png, whose relative form ../etc/x.png is refused below.
    const std::filesystem::path normal = path.lexically_normal();
    const std::filesystem::path relative = normal.lexically_relative(root);
    if (relative.empty() || relative == ".") return false;
    for (const auto& part : relative)
        if (part == "..") return false;
    // A path ending in a separator names a folder, so it is refused.
    return normal.has_filename();
}

bool RuntimeSmokeCapture::Begin(const std::string& absolutePath) {
    const std::filesystem::path path(absolutePath);
    if (!Allowed(path)) {
        Log::Warning("screenshot refused outside the test output folder: " + absolutePath);
        return false;
    }
    StartRoutine(Capture(path.lexically_normal()));
    return true;
}

platform::Routine RuntimeSmokeCapture::Capture(std::filesystem::path path) {
    co_await platform::WaitRealSeconds{1};
    co_await platform::EndOfFrame{};
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // Without a size callback the size is 0 by 0, which skips reading and writing.
    const auto [width, height] = screenSize ? screenSize() : std::pair<int, int>{0, 0};
    if (width > 0 && height > 0) {
        const auto pixels = platform::ReadFramebuffer(width, height);
        if (!platform::WritePng(path, width, height, pixels)) Log::Warning("screenshot not written: " + path.string());
    }
    // Logged even after a skipped or failed write, so it does not prove that the PNG exists.
    Log::Info("VELMO screenshot requested: " + path.string());
    Destroy();
}

}  // namespace velmo
