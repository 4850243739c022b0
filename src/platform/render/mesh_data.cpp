/*
 * Builds the six unit meshes as positions, normals, uvs and 16-bit indices, and hands them out by
 * kind. The flat shapes and the box are put together from one quad helper, while the cylinder and
 * sphere are swept by angle. Each builder appends vertices first and then indices that count from
 * the start of the whole mesh, so parts added later must offset theirs.
 */
#include "platform/render/mesh_data.h"

#include <cmath>

namespace sh {

namespace {

constexpr float kPi = 3.14159265358979f;

// Appends one rectangle spanned from origin by right and up, with uvs spanned the same way. Its
// four vertices are its own, so neighbouring faces keep separate normals. Indices are offset by
// the vertices already present: the second face of a box has base 4 and yields 4, 5, 6 and 4, 6,
// 7.
void quadFace(MeshData& m, Vec3 origin, Vec3 right, Vec3 up, Vec3 normal, Vec2 uv0, Vec2 uvRight, Vec2 uvUp) {
    const auto base = static_cast<uint16_t>(m.positions.size());
    const Vec3 corners[4] = {origin, origin + right, origin + right + up, origin + up};
    const Vec2 uvs[4] = {uv0, uv0 + uvRight, uv0 + uvRight + uvUp, uv0 + uvUp};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uvs[i]);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<uint16_t>(base + i));
}

MeshData makeQuad() {
    MeshData m;
    quadFace(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {0, 1});
    return m;
}

MeshData makeCard() {
    // Mirrored in u: after a half turn about y, local -x is screen right.
    MeshData m;
    quadFace(m, {0.5f, -0.5f, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0}, {1, 0}, {0, 1});
    return m;
}

MeshData makePlane() {
    // After (90, 180, 0): local -x is screen right and local -z is screen up.
    MeshData m;
    quadFace(m, {0.5f, 0, 0.5f}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0}, {1, 0}, {0, 1});
    return m;
}

// Six separate quads make 24 vertices rather than 8, because a corner needs a different normal and
// uv on each of its three faces.
MeshData makeBox() {
    MeshData m;
    const float h = 0.5f;
    quadFace(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {0, 1});  // front (-z)
    quadFace(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0}, {1, 0}, {0, 1});    // back
    quadFace(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {0, 0}, {1, 0}, {0, 1});  // left
    quadFace(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0}, {1, 0}, {0, 1});    // right
    quadFace(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0}, {1, 0}, {0, 1});    // top
    quadFace(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0}, {1, 0}, {0, 1});  // bottom
    return m;
}

MeshData makeCylinder(int segments = 24) {
    MeshData m;
    // Runs to i == segments inclusive: the last column repeats the first one's place but has u = 1
    // instead of 0, so the texture doesn't run backwards across the seam. Angle 0 faces -z, and a
    // quarter turn (i = 6 of 24) faces +x with u = 0.25.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 n(std::sin(a), 0, -std::cos(a));
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        for (float y : {-0.5f, 0.5f}) {
            m.positions.push_back(Vec3(n.x * 0.5f, y, n.z * 0.5f));
            m.normals.push_back(n);
            m.uvs.push_back(Vec2(u, y + 0.5f));
        }
    }
    for (int i = 0; i < segments; ++i) {
        const auto b = static_cast<uint16_t>(i * 2);
        // Each column holds its bottom vertex at 2i and its top at 2i + 1, so b, b + 2, b + 3 and
        // b + 1 are the corners of one side panel.
        for (int k : {0, 2, 3, 0, 3, 1}) m.indices.push_back(static_cast<uint16_t>(b + k));
    }
    for (float y : {-0.5f, 0.5f}) {
        // Caps get their own vertices since their normals point along y, not outwards. With 24
        // segments the side fills 0 to 49, so the bottom centre is 50 with its rim at 51 to 75,
        // and the top centre is 76.
        const auto centre = static_cast<uint16_t>(m.positions.size());
        m.positions.push_back(Vec3(0, y, 0));
        m.normals.push_back(Vec3(0, y > 0 ? 1 : -1, 0));
        m.uvs.push_back(Vec2(0.5f, 0.5f));
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            m.positions.push_back(Vec3(std::sin(a) * 0.5f, y, -std::cos(a) * 0.5f));
            m.normals.push_back(Vec3(0, y > 0 ? 1 : -1, 0));
            m.uvs.push_back(Vec2(0.5f + std::sin(a) * 0.5f, 0.5f - std::cos(a) * 0.5f));
        }
        for (int i = 0; i < segments; ++i) {
            m.indices.push_back(centre);
            m.indices.push_back(static_cast<uint16_t>(centre + 1 + i));
            m.indices.push_back(static_cast<uint16_t>(centre + 2 + i));
        }
    }
    return m;
}

// Sweeps rows from the bottom pole (v = 0) to the top, each with segments + 1 vertices so that u
// reaches 1 at the seam. The defaults give 13 rows of 25, 325 vertices. A pole row has all its
// vertices at practically one point, differing in u.
MeshData makeSphere(int rings = 12, int segments = 24) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = v * kPi;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float th = u * 2 * kPi;
            const Vec3 n(std::sin(phi) * std::sin(th), -std::cos(phi), -std::sin(phi) * std::cos(th));
            m.positions.push_back(n * 0.5f);
            m.normals.push_back(n);
            m.uvs.push_back(Vec2(u, v));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Rows are segments + 1 apart: for r = 1, s = 0 and 24 segments, a is 25 and b is 50,
            // giving triangles 25, 50, 51 and 25, 51, 26.
            const auto a = static_cast<uint16_t>(r * (segments + 1) + s);
            const auto b = static_cast<uint16_t>(a + segments + 1);
            for (uint16_t i :
                 {a, b, static_cast<uint16_t>(b + 1), a, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1)})
                m.indices.push_back(i);
        }
    return m;
}

}  // namespace

// All six meshes are built on the first call, whichever kind is asked for, and the returned
// reference stays valid until the program exits.
const MeshData& builtinMesh(MeshKind kind) {
    static const MeshData quad = makeQuad(), card = makeCard(), plane = makePlane(), box = makeBox(),
                          cylinder = makeCylinder(), sphere = makeSphere();
    switch (kind) {
        case MeshKind::Quad: return quad;
        case MeshKind::Card: return card;
        case MeshKind::Plane: return plane;
        case MeshKind::Box: return box;
        case MeshKind::Cylinder: return cylinder;
        case MeshKind::Sphere: return sphere;
    }
    return quad;
}

}  // namespace sh
