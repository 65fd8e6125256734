// The yardstick beside the game: the smallest SDL2 + GL ES 3 program that opens the game's window
// (same attributes, no vertical sync) and clears and swaps it. Two modes:
//   minimal frames [count] [width] [height]
//       draws count frames (120) at width x height (1280 x 720) as fast as it can and prints the
//       wall and CPU time from process start to the first presented frame, the CPU of one cleared
//       frame and the peak resident memory, one "name value" line each;
//   minimal idle <seconds> every <N>   a 60 Hz loop that clears and swaps every Nth frame
//   minimal idle <seconds> wait <ms>   one drawn frame, then it sleeps on input (waking at least
//                                      every <ms> milliseconds) and draws nothing more
//       after one second of settling it measures for <seconds> and prints one line:
//       cpu_seconds=<process CPU, every thread> wall_seconds=<elapsed> frames=<frames drawn>
// Without a display it uses SDL's offscreen driver.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Every thread of the process.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds since the process began, from the kernel's start time of this process.
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 1; stat >> field; ++i)
        if (i == 22) {
            startTicks = std::stoull(field);
            break;
        }
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    bool Open(int width, int height) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) {
            std::fprintf(stderr, "no GL ES 3 context: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_SetSwapInterval(0);
        return true;
    }
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // Clears and swaps; with wait, the frame is finished before it returns.
    void Frame(int width, int height, bool wait) const {
        glViewport(0, 0, width, height);
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (wait) {
            std::uint8_t pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }
        SDL_GL_SwapWindow(window);
    }
};

int Frames(int count, int width, int height) {
    Window window;
    if (!window.Open(width, height)) return 1;
    double firstFrameCpu = 0, firstFrameWall = 0, frameCpu = 0;
    for (int i = 0; i < count; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const double cpu = CpuSeconds();
        window.Frame(width, height, true);
        if (i == 0) {
            firstFrameCpu = CpuSeconds();
            firstFrameWall = SecondsSinceProcessStart();
        } else {
            frameCpu += CpuSeconds() - cpu;
        }
    }
    std::printf("first_frame_wall_s %.3f\nfirst_frame_cpu_s %.3f\nframe_cpu_ms %.3f\npeak_rss_mb %.1f\n",
                firstFrameWall, firstFrameCpu, count > 1 ? frameCpu * 1000 / (count - 1) : 0.0, PeakRssMb());
    return 0;
}

int Idle(double seconds, bool waits, int parameter) {
    Window window;
    if (!window.Open(1280, 720)) return 1;
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / 60);
    const auto begin = clock::now();
    auto next = begin;
    bool measuring = false;
    double cpuStart = 0;
    clock::time_point measureStart;
    long frames = 0, frame = 0;
    bool drawnOnce = false;
    for (;;) {
        const auto now = clock::now();
        if (!measuring && now - begin >= std::chrono::seconds(1)) {
            measuring = true;
            cpuStart = CpuSeconds();
            measureStart = now;
            frames = 0;
        }
        if (measuring && std::chrono::duration<double>(now - measureStart).count() >= seconds) break;
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        if (quit) break;
        const bool draw = waits ? !drawnOnce : frame % parameter == 0;
        if (draw) {
            window.Frame(1280, 720, false);
            drawnOnce = true;
            ++frames;
        }
        ++frame;
        if (waits) {
            SDL_WaitEventTimeout(nullptr, parameter);  // the event stays for the poll above
        } else {
            next += period;
            if (next > clock::now()) std::this_thread::sleep_until(next);
        }
    }
    const double wall = std::chrono::duration<double>(clock::now() - measureStart).count();
    std::printf("cpu_seconds=%.4f wall_seconds=%.4f frames=%ld\n", CpuSeconds() - cpuStart, wall, frames);
    return 0;
}

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s frames [count] [width] [height]\n"
                 "       %s idle <seconds> every <N> | idle <seconds> wait <ms>\n",
                 self, self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(argv[0]);
    const std::string mode = argv[1];
    if (mode == "frames") {
        const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 120;
        const int width = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1280;
        const int height = argc > 4 ? std::max(1, std::atoi(argv[4])) : 720;
        return Frames(count, width, height);
    }
    if (mode == "idle" && argc >= 5) {
        const bool waits = std::strcmp(argv[3], "wait") == 0;
        if (!waits && std::strcmp(argv[3], "every") != 0) return Usage(argv[0]);
        return Idle(std::atof(argv[2]), waits, std::max(1, std::atoi(argv[4])));
    }
    return Usage(argv[0]);
}
