/*
 * Builds the two shader programs from the sources below and sets their uniforms. A constructor
 * links its program, looks up the uniform locations and leaves the program in use with texture
 * unit 0 as its source. The setters write to whichever program is current, so use() must come
 * before them whenever another program has been used since. A failed compile or link throws from
 * the constructor.
 */
#include "platform/backend/gles3/gl_program.h"

#include <stdexcept>
#include <string>

#include <glm/gtc/type_ptr.hpp>

namespace sh::gles3 {

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform vec4 uUvTransform;
uniform bool uLit;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    float shade = 1.0;
    if (uLit) {
        vec3 n = normalize(mat3(uModel) * aNormal);
        shade = 0.6 + 0.4 * max(dot(n, normalize(vec3(-0.3, 0.5, -0.8))), 0.0);
    }
    vColor = vec4(aColor.rgb * shade * aColor.a, aColor.a);
}
)";

// Copying red into all four channels makes coverage act as premultiplied white: coverage 0.5 times
// vColor (0.5, 0, 0, 0.5) gives (0.25, 0, 0, 0.25).
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform bool uAlphaOnly;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (uAlphaOnly) t = vec4(t.r);
    fragColor = t * vColor;
}
)";

// Position and uv keep the slots of the other program, so the same vertex arrays serve both.
const char* kCopyVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
out vec2 vUv;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vUv = aUv;
}
)";

const char* kCopyFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

// Returns a shader the caller must delete. On failure the log is read before the shader goes, and
// is cut to fit 1024 bytes with its terminator.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}

// Compiles and links a vertex and a fragment shader; throws with the driver's log.
GLuint link(const char* vertex, const char* fragment) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // An attached shader is only marked for deletion here; the GL frees it when the program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        glDeleteProgram(id);
        throw std::runtime_error(std::string("shader does not link: ") + log);
    }
    return id;
}

}  // namespace

UnlitProgram::UnlitProgram() {
    id_ = link(kVertex, kFragment);
    mvp_ = glGetUniformLocation(id_, "uMvp");
    model_ = glGetUniformLocation(id_, "uModel");
    uvTransform_ = glGetUniformLocation(id_, "uUvTransform");
    alphaOnly_ = glGetUniformLocation(id_, "uAlphaOnly");
    lit_ = glGetUniformLocation(id_, "uLit");
    tex_ = glGetUniformLocation(id_, "uTexture");
    // glUniform calls act on the current program, so this precedes the defaults.
    use();
    glUniform1i(tex_, 0);
    // Uniforms start at zero after linking, and a zero scale would map every uv to one point. The
    // matrix uMvp gets no default here, so setMvp() must run before the first draw.
    setUvTransform(Vec2(1), Vec2(0));
    setAlphaOnly(false);
    setLit(false);
    setModel(Mat4(1));
}

UnlitProgram::~UnlitProgram() { glDeleteProgram(id_); }

// glm stores matrices by column, as the GL expects, so nothing is transposed.
void UnlitProgram::setMvp(const Mat4& m) const { glUniformMatrix4fv(mvp_, 1, GL_FALSE, glm::value_ptr(m)); }
void UnlitProgram::setModel(const Mat4& m) const { glUniformMatrix4fv(model_, 1, GL_FALSE, glm::value_ptr(m)); }
void UnlitProgram::setUvTransform(const Vec2& scale, const Vec2& offset) const {
    glUniform4f(uvTransform_, scale.x, scale.y, offset.x, offset.y);
}
void UnlitProgram::setAlphaOnly(bool on) const { glUniform1i(alphaOnly_, on ? 1 : 0); }
void UnlitProgram::setLit(bool on) const { glUniform1i(lit_, on ? 1 : 0); }

CopyProgram::CopyProgram() {
    id_ = link(kCopyVertex, kCopyFragment);
    mvp_ = glGetUniformLocation(id_, "uMvp");
    use();
    // Set once and never changed, so this location is not kept.
    glUniform1i(glGetUniformLocation(id_, "uTexture"), 0);
}

CopyProgram::~CopyProgram() { glDeleteProgram(id_); }

void CopyProgram::setMvp(const Mat4& m) const { glUniformMatrix4fv(mvp_, 1, GL_FALSE, glm::value_ptr(m)); }

}  // namespace sh::gles3
