// The yardstick for the idle benchmarks: the smallest SDL2 + OpenGL ES 3 program that opens the
// game's window (same attributes, no vertical sync) and idles the way a game loop can:
//   minimal_gles_idle <seconds> every <N>   a 60 Hz loop that clears and swaps every Nth frame
//   minimal_gles_idle <seconds> wait <ms>   one drawn frame, then it sleeps on input (waking at
//                                           least every <ms> milliseconds) and draws nothing more
// After one second of settling it measures for <seconds> and prints one line:
//   cpu_seconds=<process CPU, every thread> wall_seconds=<elapsed> frames=<frames drawn>
#include <GLES3/gl3.h>
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <seconds> every <N> | <seconds> wait <ms>\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const bool waits = std::strcmp(argv[2], "wait") == 0;
    const int parameter = std::max(1, std::atoi(argv[3]));

    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    SDL_GL_SetSwapInterval(0);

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
            glClearColor(0.1f, 0.1f, 0.1f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
            drawnOnce = true;
            ++frames;
        }
        ++frame;
        if (waits) {
            if (SDL_WaitEventTimeout(nullptr, parameter) == 1) {
                // Leave the event for the poll above.
            }
        } else {
            next += period;
            if (next > clock::now()) std::this_thread::sleep_until(next);
        }
    }
    const double wall = std::chrono::duration<double>(clock::now() - measureStart).count();
    std::printf("cpu_seconds=%.4f wall_seconds=%.4f frames=%ld\n", CpuSeconds() - cpuStart, wall, frames);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
