#pragma once
// RuntimeSmokeCapture: a hook for external smoke runs of the game. Begin(path) waits one second of
// real time and the end of a frame, writes the screen as a PNG to the path and logs
// "VELMO screenshot requested: " with the path, then removes itself. Nothing in the game creates it.
// It exists only in development (test) builds, and only writes below the build's test output folder.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace velmo {

class RuntimeSmokeCapture final : public platform::Component {
public:
    // The pixel size of the frame to read.
    explicit RuntimeSmokeCapture(std::function<std::pair<int, int>()> screenSize) : screenSize(std::move(screenSize)) {}

    // The folder every capture must lie in.
    static std::filesystem::path OutputRoot();
    // Whether a capture may be written to `path` (an absolute path inside OutputRoot, no "..").
    static bool Allowed(const std::filesystem::path& path);
    // Starts the capture; false (and nothing happens) when the path is not allowed.
    bool Begin(const std::string& absolutePath);

private:
    platform::Routine Capture(std::filesystem::path path);
    std::function<std::pair<int, int>()> screenSize;
};

}  // namespace velmo
