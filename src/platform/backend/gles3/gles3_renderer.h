#pragma once
// The OpenGL ES 3.0 renderer. Frames are drawn straight into the window's
// back buffer and presented. A frame kept for a screenshot is drawn into an
// offscreen colour buffer the size of the window and copied to the window, so
// the screenshot reads exactly the frame that was shown, whether or not the
// window is visible.
//
// A frame: the window is cleared to black, the main camera's viewport to the
// camera's background (the bars around it stay black); a clear that the
// frame's first still layer covers anyway (see layer_cache.h) is left out. Renderers and 3D text
// are drawn back to front by their distance along the view, then by
// sortingOrder, then in creation order, with alpha blending; flat meshes skip
// the depth test so transparent pictures composite in that order, closed
// meshes (box, cylinder, sphere) test and write depth so their faces hide each
// other. The UI is drawn last, over everything, in its draw order.
//
// Only what changed is drawn: every draw of the frame is keyed first, and the
// frame is scissored to the rectangle that its changes since the frame the
// back buffer holds cover (frame_damage.h); draws outside it are skipped. The
// platform says how old the back buffer is (setBufferAge); when it cannot,
// and for a frame kept for a screenshot, the whole frame is drawn.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/backend/gles3/frame_damage.h"
#include "platform/backend/gles3/layer_cache.h"
#include "platform/render/render.h"

namespace sh {
class UiElement;
}

namespace sh::gles3 {

class UnlitProgram;
class CopyProgram;
class TextureCache;
class MeshBuffers;
class QuadBatch;
class FirstFramePrefetch;
struct Sampling;

// Where a renderer's draw falls in the frame: back to front by its distance along the view,
// then by sortingOrder, then in creation order.
struct DrawPlace {
    float depth;
    int order;
    size_t sequence;
    bool operator<(const DrawPlace& o) const {
        if (depth != o.depth) return depth > o.depth;
        if (order != o.order) return order < o.order;
        return sequence < o.sequence;
    }
};

class Gles3Renderer : public RenderBackend {
public:
    // Needs a current GL ES 3.0 context; `present` shows the window's back buffer.
    Gles3Renderer(Engine& engine, std::function<void()> present);
    ~Gles3Renderer() override;

    // The font every label is written in.
    static std::string fontFile(Engine& engine);
    // The font and pictures being made ready ahead of the first frame; let go once it is drawn.
    void setPrefetch(std::unique_ptr<FirstFramePrefetch> p);

    // How many frames old the back buffer is when a frame starts: 1 for the last frame, 0 when
    // the platform cannot tell (then every frame is drawn whole). None set: 0.
    void setBufferAge(std::function<int()> age) { bufferAge_ = std::move(age); }
    // Every frame is drawn into the offscreen buffer, which keeps the last frame (its age is
    // always 1), and copied to the window; screenshot() then writes the last frame drawn.
    void keepEveryFrame(bool on) { keepEvery_ = on; }

    void draw(Engine& engine) override;
    void keepNextFrame() override { keepNext_ = true; }
    bool screenshot(const std::string& file, std::string& error) override;

    // What the last frame cost: its draw calls (meshes, batches and layer copies) and the
    // window rectangle it drew.
    struct FrameStats {
        int drawCalls = 0;
        PixelRect drawn;
        bool whole = false;  // the whole window was drawn
    };
    const FrameStats& lastFrame() const { return stats_; }

private:
    struct Item;
    void ensureTarget(int w, int h);
    void releasePicturesOutOfScene(Engine& engine);
    void planFrame(Engine& engine, Camera* cam, bool whole);
    void clearFrame(bool view, int w, int h);
    void placeView(Camera& cam);
    void keyScene(Engine& engine, Camera& cam);
    void keyUi(Engine& engine);
    bool firstRunCoversView() const;
    void drawScene();
    void drawRenderer(const Renderer& r, const Mat4& viewProj);
    // Texels of a draw's picture per window pixel, along the axis it squeezes most, where it
    // squeezes most and where least.
    struct Squeeze {
        float most, least;
    };
    Squeeze squeeze(MeshKind kind, const Mat4& mvp, const Material& m) const;
    bool minified(MeshKind kind, const Mat4& mvp, const Material& m) const;
    void keyItem(Item& it, const Mat4& viewProj);
    bool screenRect(MeshKind kind, const Mat4& mvp, PixelRect& out) const;
    bool closedRect(const Mat4& mvp, PixelRect& out) const;
    PixelRect boxAround(float x0, float y0, float x1, float y1) const;
    size_t runEnd(size_t first) const;
    void drawRun(size_t first, size_t end, const Mat4& viewProj);
    // Quads drawn in one call while they share a picture, sampler, shader mode and space.
    struct BatchKey {
        const Texture* texture = nullptr;
        bool font = false;  // the font atlas (read as coverage) instead of `texture`
        bool repeat = false, minified = false;
        bool ui = false;   // window pixels instead of the scene's view
        GLuint layer = 0;  // copies of still layers from this texture (the copy shader)
        bool operator==(const BatchKey&) const = default;
    };
    void joinBatch(const BatchKey& key, Texture* texture, const Sampling& sampling);
    void flushBatch();
    static BatchKey spriteKey(Texture* texture, const Sampling& sampling, bool ui);
    void useUnlit(bool force = false);
    void useCopy();
    void drawText(const TextMesh& t, const Mat4& viewProj, const Vec3& right, const Vec3& up);
    void drawUi(Engine& engine);
    PixelRect uiRect(Engine& engine, UiElement& el, uint64_t& key);
    void drawUiElement(Engine& engine, UiElement& el);
    void drawUiText(const std::string& text, float fontPx, const std::string& alignment, const Vec4& rect,
                    const Color& color);
    void drawUiRect(const Vec4& rect, Texture* texture, const Color& color);

    std::function<void()> present_;
    std::unique_ptr<UnlitProgram> program_;
    std::unique_ptr<CopyProgram> copy_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<MeshBuffers> meshes_;
    std::unique_ptr<QuadBatch> batch_;
    std::unique_ptr<FontAtlas> font_;
    std::unique_ptr<LayerCache> layers_;
    std::unique_ptr<FirstFramePrefetch> prefetch_;
    std::string fontFile_;
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int targetW_ = 0, targetH_ = 0;
    bool keepNext_ = false, kept_ = false;
    Vec2 viewportSize_{1, 1};                   // the main camera's, in pixels
    PixelRect viewport_;                        // the same, placed in the window
    Color background_{-1, -1, -1, 1};           // the main camera's, which opaque layers hold
    GLuint target_ = 0;                         // the frame buffer this frame is drawn into
    uint64_t sceneLoads_ = 0;                   // the scene manager's count when the last frame was drawn
    bool copying_ = false;                      // the layer copy program is in use
    bool depthCleared_ = false;                 // this frame's target has had its depth cleared
    std::vector<DrawKey> keys_, previousKeys_;  // this frame's draws and the last one's
    std::vector<Item> items_;
    std::vector<GlyphQuad> glyphs_;   // laid-out text, reused by every text drawn
    std::vector<PixelRect> uiRects_;  // this frame's UI draws, in draw-list order
    FrameDamage damage_;
    std::function<int()> bufferAge_;
    bool keepEvery_ = false;
    bool hadView_ = false;  // the last frame had a main camera
    PixelRect drawn_;       // the window pixels this frame draws (the scissor)
    PixelRect sceneClip_;   // the same within the camera's view
    Mat4 viewProj_{1};
    Vec3 camRight_{1, 0, 0}, camUp_{0, 1, 0};
    FrameStats stats_;
    bool batching_ = false;  // batch_ holds quads of batchKey_
    BatchKey batchKey_;
    Mat4 uiMvp_{1};
};

}  // namespace sh::gles3
