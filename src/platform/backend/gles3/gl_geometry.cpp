/*
 * Holds vertex data in GL buffers and issues the draws that read it. MeshBuffers uploads its
 * meshes in the constructor and afterwards only binds and draws them. QuadBatch gathers triangles
 * in memory through add and addRect until flush uploads and draws them in one call. Both rely on
 * the attribute slots of the shader programs, so a program must be in use before draw or flush,
 * and a GL context must be current for as long as either object lives.
 */
#include "platform/backend/gles3/gl_geometry.h"

#include <cstddef>

#include "platform/backend/gles3/gl_program.h"
#include "platform/render/mesh_data.h"

namespace sh::gles3 {

namespace {
// Each kind's value also indexes meshes_, which has six entries, so a new kind needs a place here
// and a larger array.
const MeshKind kKinds[] = {MeshKind::Quad, MeshKind::Card,     MeshKind::Plane,
                           MeshKind::Box,  MeshKind::Cylinder, MeshKind::Sphere};

// With a buffer bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as a
// byte offset into that buffer.
void* byteOffset(size_t n) { return reinterpret_cast<void*>(n); }
}  // namespace

MeshBuffers::MeshBuffers() {
    for (MeshKind kind : kKinds) {
        const MeshData& m = builtinMesh(kind);
        std::vector<float> interleaved;
        interleaved.reserve(m.positions.size() * 8);
        for (size_t i = 0; i < m.positions.size(); ++i) {
            const Vec3 p = m.positions[i], n = m.normals[i];
            const Vec2 uv = m.uvs[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
        Gpu& g = meshes_[static_cast<size_t>(kind)];
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        // The vertex array records this binding, so it has to be made while g.vao is bound; draw
        // then needs to bind the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint16_t)),
                     m.indices.data(), GL_STATIC_DRAW);
        // Eight floats make 32 bytes a vertex: position at byte 0, normal at 12, uv at 24.
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(kAttribPosition);
        glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(0));
        glEnableVertexAttribArray(kAttribNormal);
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(3 * sizeof(float)));
        glEnableVertexAttribArray(kAttribUv);
        glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(6 * sizeof(float)));
        glDisableVertexAttribArray(kAttribColor);
        g.count = static_cast<GLsizei>(m.indices.size());
    }
    glBindVertexArray(0);
}

MeshBuffers::~MeshBuffers() {
    for (Gpu& g : meshes_) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        glDeleteVertexArrays(1, &g.vao);
    }
}

void MeshBuffers::draw(MeshKind kind) {
    const Gpu& g = meshes_[static_cast<size_t>(kind)];
    // The arrays stay bound after the draw (every draw binds its own): a change of binding makes
    // the driver look at its vertex state again, and a run of batch draws keeps one binding.
    glBindVertexArray(g.vao);
    // The null pointer means offset 0 in the element buffer that the vertex array recorded.
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr);
    ++draws_;
}

QuadBatch::QuadBatch() {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kAttribPosition);
    // The vertex array remembers vbo_ by name, so flush can give the buffer a new store without
    // setting the pointers again.
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(Vertex, color)));
    glDisableVertexAttribArray(kAttribNormal);
    glBindVertexArray(0);
}

QuadBatch::~QuadBatch() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void QuadBatch::add(const std::array<Vec3, 4>& c, const Vec2& uv0, const Vec2& uv1, const Color& color) {
    const Vertex ll{c[0], uv0, color}, lr{c[1], Vec2(uv1.x, uv0.y), color}, ur{c[2], uv1, color},
        ul{c[3], Vec2(uv0.x, uv1.y), color};
    // Two triangles share the diagonal from lower left to upper right, six vertices a quad with no
    // index buffer.
    vertices_.insert(vertices_.end(), {ll, lr, ur, ll, ur, ul});
}

void QuadBatch::addRect(const Vec4& r, const Vec2& uv0, const Vec2& uv1, const Color& color) {
    // The rectangle is x, y, width, height: {10, 20, 30, 5} spans (10, 20) to (40, 25).
    add({Vec3(r.x, r.y, 0), Vec3(r.x + r.z, r.y, 0), Vec3(r.x + r.z, r.y + r.w, 0), Vec3(r.x, r.y + r.w, 0)}, uv0, uv1,
        color);
}

void QuadBatch::flush() {
    if (vertices_.empty()) return;
    glBindVertexArray(vao_);
    // The vertex array does not restore this binding, and glBufferData writes to whichever buffer
    // is bound.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A fresh store each time: the driver never waits for the previous draw to finish reading.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    // With the normal array disabled, every vertex reads this constant, which belongs to the
    // context and not to the vertex array.
    glVertexAttrib3f(kAttribNormal, 0, 0, -1);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++draws_;
    vertices_.clear();
}

}  // namespace sh::gles3
