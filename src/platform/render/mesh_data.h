#pragma once
// The built-in meshes as plain vertex data (the renderer uploads them, the
// mesh collider tests their triangles).
#include <cstdint>
#include <vector>

#include "platform/core/types.h"
#include "platform/render/render.h"

namespace sh {

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint16_t> indices;
};

const MeshData& builtinMesh(MeshKind kind);

}  // namespace sh
