#pragma once
// The one shader every drawing uses: unlit colour times texture, with
// premultiplied alpha. Textures hold premultiplied colour; `alphaOnly` reads a
// one-channel texture (the font atlas) as white with that coverage. A lit
// material gets a fixed soft light from the front so boxes show their sides.
#include <GLES3/gl3.h>

#include "platform/core/types.h"

namespace sh::gles3 {

// Vertex attribute slots shared by the meshes and the batches.
enum Attrib : GLuint { kAttribPosition = 0, kAttribNormal = 1, kAttribUv = 2, kAttribColor = 3 };

class UnlitProgram {
public:
    UnlitProgram();
    ~UnlitProgram();
    UnlitProgram(const UnlitProgram&) = delete;
    UnlitProgram& operator=(const UnlitProgram&) = delete;

    void use() const { glUseProgram(id_); }
    void setMvp(const Mat4& m) const;
    void setModel(const Mat4& m) const;
    // uv' = uv * scale + offset
    void setUvTransform(const Vec2& scale, const Vec2& offset) const;
    void setAlphaOnly(bool on) const;
    void setLit(bool on) const;

private:
    GLuint id_ = 0;
    GLint mvp_ = -1, model_ = -1, uvTransform_ = -1, alphaOnly_ = -1, lit_ = -1, tex_ = -1;
};

// Copies a picture as it stands: premultiplied texels straight to the frame, nothing
// multiplied in. The simplest shader there is, which software rasterisers copy fastest.
class CopyProgram {
public:
    CopyProgram();
    ~CopyProgram();
    CopyProgram(const CopyProgram&) = delete;
    CopyProgram& operator=(const CopyProgram&) = delete;

    void use() const { glUseProgram(id_); }
    void setMvp(const Mat4& m) const;

private:
    GLuint id_ = 0;
    GLint mvp_ = -1;
};

}  // namespace sh::gles3
