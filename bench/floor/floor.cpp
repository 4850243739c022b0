// The floor: the least a program can do to show the game's frames on this
// machine. It opens an SDL2 window with the game's GL ES 3.0 attributes and,
// every frame, clears, draws one textured, blended quad per sprite of a sprite
// list (the sizes and places of what a game scene draws, from sprite_census)
// and swaps. Nothing else: no scene, no sound, no files but the list. The
// benchmark table sets the game beside it, so a figure reads as "how far from
// the bare minimum", the same on a fast desktop and a slow phone.
//
//   floor [--width W] [--height H] [--frames N] [--fps F] [--sprites FILE] [--offscreen] [--pictures]
//         [--present-only]
//
// --fps 0 (the default) draws as fast as it can; --fps 50 keeps the game's beat.
// --offscreen draws into a frame buffer and blits it to the window, as a renderer
// that keeps a copy of every frame must. --pictures holds one texture for each
// distinct picture of the list (its name, the line's fifth word) at its own size
// (the sixth and seventh words; without them the largest size it is drawn at),
// mipmapped and sampled through its mipmaps where a sprite draws it smaller, as
// the game does: the same work as the game's frame. Without it, one texture
// serves every sprite. --present-only draws the first frame and from then on
// only presents it: the least any frame can cost. At the end it prints the mean
// frame time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Sprite {
    float x, y, w, h;        // fractions of the window, origin at the bottom left
    std::string picture;     // "-" or empty: none of its own
    int ownW = 0, ownH = 0;  // the picture's own size in texels (0: not given)
};

struct Options {
    int width = 1280, height = 720, frames = 300, fps = 0;
    bool offscreen = false, pictures = false, presentOnly = false;
    std::string sprites;
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr,
                 "floor: %s\nusage: floor [--width W] [--height H] [--frames N] [--fps F] "
                 "[--sprites FILE] [--offscreen] [--pictures] [--present-only]\n",
                 why.c_str());
    std::exit(2);
}

int number(const std::string& flag, const char* text, int lo) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > 100000) usage(flag + " wants a whole number from " + std::to_string(lo));
    return static_cast<int>(v);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--width")
            o.width = number(a, value(), 1);
        else if (a == "--height")
            o.height = number(a, value(), 1);
        else if (a == "--frames")
            o.frames = number(a, value(), 1);
        else if (a == "--fps")
            o.fps = number(a, value(), 0);
        else if (a == "--sprites")
            o.sprites = value();
        else if (a == "--offscreen")
            o.offscreen = true;
        else if (a == "--pictures")
            o.pictures = true;
        else if (a == "--present-only")
            o.presentOnly = true;
        else
            usage("unknown argument " + a);
    }
    return o;
}

// One sprite a line: "x y w h [PICTURE]" (fractions of the window); blank lines and # comments skipped.
std::vector<Sprite> readSprites(const std::string& file) {
    std::vector<Sprite> out;
    if (file.empty()) return out;
    std::ifstream in(file);
    if (!in) usage("cannot read " + file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Sprite sp{};
        if (!(s >> sp.x >> sp.y >> sp.w >> sp.h)) usage(file + ":" + std::to_string(n) + ": want x y w h");
        s >> sp.picture >> sp.ownW >> sp.ownH;
        out.push_back(sp);
    }
    return out;
}

const char* kVertex = R"(#version 300 es
uniform vec4 uRect;
out vec2 vUv;
void main() {
    vec2 c = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    vUv = c;
    gl_Position = vec4((uRect.xy + c * uRect.zw) * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

GLuint compile(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) throw std::runtime_error("floor shader does not compile");
    return s;
}

GLuint program() {
    const GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("floor shader does not link");
    return p;
}

// A w x h premultiplied picture with a soft round edge: a sprite, not a flat fill. An `exact`
// one is stored with no room for mipmaps.
GLuint spriteTexture(int w = 256, int h = 256, bool exact = false) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            const float a = std::clamp((0.5f - std::max(std::abs(dx), std::abs(dy))) * 40.0f, 0.0f, 1.0f);
            unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<unsigned char>(a * (((x / 32 + y / 32) & 1) ? 230 : 90));
            p[1] = static_cast<unsigned char>(a * 140);
            p[2] = static_cast<unsigned char>(a * 60);
            p[3] = static_cast<unsigned char>(a * 255);
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    if (exact) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Texels per pixel above which the game samples a picture through its mipmaps.
constexpr float kMinifiedFrom = 1.01f;

bool minified(const Sprite& s, const Options& o) {
    return s.ownW > 0 && (static_cast<float>(s.ownW) > s.w * static_cast<float>(o.width) * kMinifiedFrom ||
                          static_cast<float>(s.ownH) > s.h * static_cast<float>(o.height) * kMinifiedFrom);
}

// One texture for each sprite: with `own`, each distinct picture gets its own at its own size
// (or, where the list does not say, the largest size in window pixels it is drawn at), with
// mipmaps when a sprite draws it smaller; sprites without a picture, and every sprite without
// `own`, share `shared`.
std::vector<GLuint> textureOfEach(const std::vector<Sprite>& sprites, bool own, GLuint shared, const Options& o) {
    std::vector<GLuint> out(sprites.size(), shared);
    if (!own) return out;
    struct Need {
        int w = 0, h = 0;
        bool mipmaps = false;
    };
    std::map<std::string, Need> needs;
    for (const Sprite& s : sprites) {
        if (s.picture.empty() || s.picture == "-") continue;
        Need& n = needs[s.picture];
        if (s.ownW > 0 && s.ownH > 0) {
            n.w = s.ownW, n.h = s.ownH;
        } else {
            n.w = std::max(n.w, static_cast<int>(std::ceil(s.w * static_cast<float>(o.width))));
            n.h = std::max(n.h, static_cast<int>(std::ceil(s.h * static_cast<float>(o.height))));
        }
        n.mipmaps = n.mipmaps || minified(s, o);
    }
    std::map<std::string, GLuint> made;
    for (const auto& [name, n] : needs) {
        const GLuint t = spriteTexture(std::max(1, n.w), std::max(1, n.h), !n.mipmaps);
        if (n.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        made[name] = t;
    }
    for (size_t i = 0; i < sprites.size(); ++i)
        if (auto it = made.find(sprites[i].picture); it != made.end()) out[i] = it->second;
    return out;
}

struct Target {
    GLuint fbo = 0, color = 0;
};

Target offscreenTarget(int w, int h) {
    Target t;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("no offscreen frame buffer");
    return t;
}

SDL_Window* openWindow(const Options& o, SDL_GLContext& gl) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* w =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, SDL_WINDOW_OPENGL);
    if (!w) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
    gl = SDL_GL_CreateContext(w);
    if (!gl) throw std::runtime_error(std::string("no GL ES 3.0 context: ") + SDL_GetError());
    SDL_GL_SetSwapInterval(0);
    return w;
}

int run(const Options& o) {
    const std::vector<Sprite> sprites = readSprites(o.sprites);
    SDL_GLContext gl = nullptr;
    SDL_Window* window = openWindow(o, gl);
    const GLuint prog = program();
    const GLint rect = glGetUniformLocation(prog, "uRect");
    glUseProgram(prog);
    glUniform1i(glGetUniformLocation(prog, "uTexture"), 0);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    const GLuint tex = sprites.empty() ? 0 : spriteTexture();
    const std::vector<GLuint> textures = textureOfEach(sprites, o.pictures, tex, o);
    const Target target = o.offscreen ? offscreenTarget(o.width, o.height) : Target{};
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Sprites drawn smaller than their picture read it through its mipmaps, as the game's do.
    GLuint trilinear = 0;
    glGenSamplers(1, &trilinear);
    glSamplerParameteri(trilinear, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(trilinear, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(trilinear, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(trilinear, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const auto period = std::chrono::microseconds(o.fps > 0 ? 1000000 / o.fps : 0);
    auto deadline = Clock::now();
    const auto start = deadline;
    for (int f = 0; f < o.frames; ++f) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {}
        if (o.presentOnly && f > 0) {
            SDL_GL_SwapWindow(window);
            if (o.fps > 0) {
                deadline = std::max(deadline + period, Clock::now() - period);
                std::this_thread::sleep_until(deadline);
            }
            continue;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, o.width, o.height);
        glClearColor(0.1f, 0.08f, 0.07f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!sprites.empty()) {
            glEnable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, tex);
            for (size_t i = 0; i < sprites.size(); ++i) {
                const Sprite& s = sprites[i];
                if (o.pictures) {
                    glBindTexture(GL_TEXTURE_2D, textures[i]);
                    glBindSampler(0, minified(s, o) ? trilinear : 0);
                }
                glUniform4f(rect, s.x, s.y, s.w, s.h);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            glDisable(GL_BLEND);
        }
        if (o.offscreen) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, o.width, o.height, 0, 0, o.width, o.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        SDL_GL_SwapWindow(window);
        if (o.fps > 0) {
            // The game's pacing: a fixed beat that starts again after a late frame.
            deadline = std::max(deadline + period, Clock::now() - period);
            std::this_thread::sleep_until(deadline);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::fprintf(stderr, "floor: %d frames, %zu sprites, %.2f ms a frame\n", o.frames, sprites.size(), ms / o.frames);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor: %s\n", e.what());
        return 1;
    }
}
