#pragma once
// Runs the real game binary (in a window on the test's X display) and reads
// back the screenshots it writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <stb/stb_image.h>

#include "platform/core/types.h"

namespace sh::test {

struct WindowRun {
    int exitCode = -1;
    std::string stderrText;
};

// Runs the game with `args` and extra environment entries ("NAME=value"); no shell in between.
inline WindowRun runWindowed(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                             const std::string& stderrFile = "") {
    const std::string errFile =
        stderrFile.empty() ? std::string("/tmp/stackhouse-window-") + std::to_string(::getpid()) + ".err" : stderrFile;
    std::vector<std::string> argStore{STACKHOUSE_BINARY};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e, name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : env) replaced = replaced || x.rfind(name, 0) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    // A desktop session gives every program a runtime folder; CI's bare root shell does not, and
    // when the video system's probe reaches the Wayland library that prints an "error:" line of
    // its own into the stderr the tests read. The run gets a private one, as a session would.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtimeDir = "/tmp/stackhouse-runtime-" + std::to_string(::getuid());
        ::mkdir(runtimeDir.c_str(), 0700);
        envStore.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    }
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    for (auto& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    WindowRun r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    std::ifstream in(errFile);
    r.stderrText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return r;
}

// An RGB picture; pixel positions are screen pixels with the origin at the bottom-left.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    static Picture load(const std::string& file) {
        Picture p;
        int n = 0;
        if (unsigned char* px = stbi_load(file.c_str(), &p.width, &p.height, &n, 3)) {
            p.rgb.assign(px, px + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
            stbi_image_free(px);
        }
        return p;
    }
    bool empty() const { return rgb.empty(); }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Vec3 at(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
    Vec3 at(const Vec2& p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

// An RGBA texture as stored (top row first), read as straight colour at uv (0,0 = lower-left).
struct TexturePixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    static TexturePixels load(const std::string& file) {
        TexturePixels t;
        int n = 0;
        if (unsigned char* px = stbi_load(file.c_str(), &t.width, &t.height, &n, 4)) {
            t.rgba.assign(px, px + static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4);
            stbi_image_free(px);
        }
        return t;
    }
    Vec4 texel(int x, int row) const {
        const size_t i = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return Vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
    // Opaque, evenly coloured spots (uv), found on a grid: what a scaled copy must show unchanged.
    std::vector<Vec2> flatOpaqueSpots(int radius, int grid) const {
        std::vector<Vec2> out;
        for (int gy = 1; gy < grid; ++gy)
            for (int gx = 1; gx < grid; ++gx) {
                const int cx = gx * width / grid, row = gy * height / grid;
                const Vec4 c = texel(cx, row);
                bool flat = c.a == 255;
                for (int dy = -radius; flat && dy <= radius; ++dy)
                    for (int dx = -radius; flat && dx <= radius; ++dx) {
                        const Vec4 o = texel(cx + dx, row + dy);
                        flat = o.a == 255 && glm::length(Vec3(o) - Vec3(c)) < 3;
                    }
                if (flat) out.push_back(Vec2((cx + 0.5f) / width, 1 - (row + 0.5f) / height));
            }
        return out;
    }
    Vec3 colorAt(const Vec2& uv) const {
        return Vec3(texel(static_cast<int>(uv.x * width), static_cast<int>((1 - uv.y) * height)));
    }
};

inline Vec3 to255(const Color& c) { return Vec3(c.r, c.g, c.b) * 255.0f; }

}  // namespace sh::test
