// A measuring shim for window programs (the game and the floor alike), loaded
// with LD_PRELOAD: it wraps SDL_GL_SwapWindow and, when the program exits,
// writes to the file named by SWAP_TIMER_OUT one line per presented frame, the
// wall-clock time (CLOCK_REALTIME, ns) at which the swap returned. The bench
// table turns that into start-to-first-frame (against the time it launched the
// program) and frame times, measured the same way for both programs.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

struct SDL_Window;

namespace {

struct Record {
    std::vector<long long> swaps;
    Record() { swaps.reserve(1 << 16); }
    ~Record() {
        const char* out = std::getenv("SWAP_TIMER_OUT");
        if (!out || !*out) return;
        if (FILE* f = std::fopen(out, "w")) {
            for (long long t : swaps) std::fprintf(f, "%lld\n", t);
            std::fclose(f);
        }
    }
};

Record& record() {
    static Record r;
    return r;
}

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    Record& r = record();
    next(window);
    r.swaps.push_back(nowNs());
}
