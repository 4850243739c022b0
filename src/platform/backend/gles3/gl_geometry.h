#pragma once
// Vertex buffers: the built-in meshes uploaded once, and a batch of textured,
// coloured quads rebuilt for every text label and UI element.
#include <array>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/core/types.h"
#include "platform/render/render.h"

namespace sh::gles3 {

class MeshBuffers {
public:
    MeshBuffers();
    ~MeshBuffers();
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;
    // Draws the mesh with the current program; colour comes from the constant colour attribute.
    void draw(MeshKind kind);
    // Draw calls made since the last reset.
    int draws() const { return draws_; }
    void resetDraws() { draws_ = 0; }

private:
    struct Gpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    std::array<Gpu, 6> meshes_{};
    int draws_ = 0;
};

class QuadBatch {
public:
    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Corners lower-left, lower-right, upper-right, upper-left; uv0 lower-left, uv1 upper-right.
    void add(const std::array<Vec3, 4>& corners, const Vec2& uv0, const Vec2& uv1, const Color& color);
    void addRect(const Vec4& rect, const Vec2& uv0, const Vec2& uv1, const Color& color);
    bool empty() const { return vertices_.empty(); }
    // Draws what was added and empties the batch.
    void flush();
    // Draw calls made since the last reset.
    int draws() const { return draws_; }
    void resetDraws() { draws_ = 0; }

private:
    struct Vertex {
        Vec3 position;
        Vec2 uv;
        Color color;
    };
    std::vector<Vertex> vertices_;
    GLuint vao_ = 0, vbo_ = 0;
    int draws_ = 0;
};

}  // namespace sh::gles3
