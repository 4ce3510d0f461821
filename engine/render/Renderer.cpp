#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderBatch.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vWorld = (uModel * vec4(aPos, 1.0)).xyz;
  vNormal = uNormalMat * aNormal;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kLitFragment = R"(#version 330 core
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  float sky = 0.75 + 0.25 * n.y;
  vec3 c = uColor.rgb * (uAmbient * sky + uLightColor * diffuse);
  if (uFog.y > uFog.x) {
    float f = clamp((length(vWorld - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  fragColor = vec4(c, uColor.a);
}
)";

const char* kFxVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vUv = aUv;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFxFragment = R"(#version 330 core
precision mediump float;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
uniform float uSoft;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uSoft > 0.5) {
    float r = length(vUv * 2.0 - 1.0);
    c.a *= clamp(1.0 - r, 0.0, 1.0) * 1.6;
    if (c.a <= 0.003) discard;
  }
  if (uFog.y > uFog.x) {
    float f = clamp((length(vWorld - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    c.rgb = mix(c.rgb, uFogColor, f);
  }
  fragColor = c;
}
)";

GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::error(std::string("render: shader does not compile: ") + log);
  }
  return s;
}

GLuint link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::error(std::string("render: shader program does not link: ") + log);
  }
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vector3 centre;
  float radius = 0.0f;
  long long lastUsed = 0;
};

struct Plane4 {
  float a, b, c, d;
};

void setMat4(GLint loc, const Matrix4x4& m) { glUniformMatrix4fv(loc, 1, GL_TRUE, &m.m[0][0]); }

}  // namespace

struct Renderer::Impl {
  GLuint lit = 0, fx = 0;
  struct {
    GLint mvp, model, normalMat, color, lightDir, lightColor, ambient, camPos, fogColor, fog;
  } litU{};
  struct {
    GLint viewProj, soft, camPos, fogColor, fog;
  } fxU{};
  GLuint fxVao = 0, fxVbo = 0;
  std::size_t fxCapacity = 0;
  std::map<MeshKey, GpuMesh> meshes;
  std::vector<DrawItem> items;
  std::vector<FxVertex> fxVerts;
  RenderBatch batch;

  Impl() {
    lit = link(kLitVertex, kLitFragment);
    litU = {glGetUniformLocation(lit, "uMvp"),      glGetUniformLocation(lit, "uModel"),
            glGetUniformLocation(lit, "uNormalMat"), glGetUniformLocation(lit, "uColor"),
            glGetUniformLocation(lit, "uLightDir"),  glGetUniformLocation(lit, "uLightColor"),
            glGetUniformLocation(lit, "uAmbient"),   glGetUniformLocation(lit, "uCamPos"),
            glGetUniformLocation(lit, "uFogColor"),  glGetUniformLocation(lit, "uFog")};
    fx = link(kFxVertex, kFxFragment);
    fxU = {glGetUniformLocation(fx, "uViewProj"), glGetUniformLocation(fx, "uSoft"), glGetUniformLocation(fx, "uCamPos"),
           glGetUniformLocation(fx, "uFogColor"), glGetUniformLocation(fx, "uFog")};
    glGenVertexArrays(1, &fxVao);
    glGenBuffers(1, &fxVbo);
    glBindVertexArray(fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, u)));
    glBindVertexArray(0);
  }

  ~Impl() {
    for (auto& [k, m] : meshes) release(m);
    glDeleteBuffers(1, &fxVbo);
    glDeleteVertexArrays(1, &fxVao);
    glDeleteProgram(lit);
    glDeleteProgram(fx);
  }

  static void release(GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }

  GpuMesh& upload(const MeshKey& key, const Mesh& mesh) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh.indices.size());
    g.centre = mesh.boundsCentre;
    g.radius = mesh.boundsRadius;
    return meshes.emplace(key, g).first->second;
  }

  void drawFx(const std::vector<FxVertex>& verts, GLenum mode, bool soft) {
    if (verts.empty()) return;
    glBindVertexArray(fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
    std::size_t bytes = verts.size() * sizeof(FxVertex);
    if (bytes > fxCapacity) {
      fxCapacity = std::max(bytes, fxCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
    glUniform1f(fxU.soft, soft ? 1.0f : 0.0f);
    glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size()));
  }
};

Renderer::Renderer(Window& window) : window_(window), impl_(std::make_unique<Impl>()) { ScreenCapture::setAvailable(true); }

Renderer::~Renderer() {
  ScreenCapture::serve([](const std::string&, std::string& error) {
    error = "the window closed first";
    return false;
  });
  ScreenCapture::setAvailable(false);
}

void Renderer::endFrame() {
  ScreenCapture::serve([this](const std::string& path, std::string& error) { return captureScreen(path, error); });
}

void Renderer::render(Scene& scene) {
  Impl& im = *impl_;
  int w = std::max(1, window_.width()), h = std::max(1, window_.height());
  glViewport(0, 0, w, h);
  Camera* cam = Camera::current();
  Color sky = cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1.0f};
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ++stats_.frames;
  stats_.meshesDrawn = stats_.meshesCulled = stats_.lineVertices = stats_.particles = 0;
  if (!cam) {
    if (!warnedNoCamera_) Log::warning("render: no enabled camera in scene \"" + scene.name() + "\"; nothing to show");
    warnedNoCamera_ = true;
    return;
  }
  warnedNoCamera_ = false;

  Matrix4x4 view = cam->worldToCameraMatrix();
  Matrix4x4 proj = cam->projectionMatrix(static_cast<float>(w) / static_cast<float>(h));
  Matrix4x4 viewProj = proj * view;
  Vector3 camPos = cam->transform().position();
  Plane4 planes[6];
  {
    const auto& m = viewProj.m;
    for (int i = 0; i < 3; ++i) {
      planes[2 * i] = {m[3][0] + m[i][0], m[3][1] + m[i][1], m[3][2] + m[i][2], m[3][3] + m[i][3]};
      planes[2 * i + 1] = {m[3][0] - m[i][0], m[3][1] - m[i][1], m[3][2] - m[i][2], m[3][3] - m[i][3]};
    }
    for (Plane4& p : planes) {
      float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
      if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
    }
  }

  // Lighting and fog of the scene.
  Vector3 lightDir = Vector3{0.35f, -0.8f, 0.5f}.normalized();
  Color lightColor{1.0f, 0.96f, 0.88f, 1.0f};
  if (Light* l = scene.findFirst<Light>()) {
    lightDir = l->transform().forward();
    float k = std::isfinite(l->intensity) ? std::max(0.0f, l->intensity) : 1.0f;
    lightColor = {l->color.r * k, l->color.g * k, l->color.b * k, 1.0f};
  }
  Color ambient{0.42f, 0.45f, 0.52f, 1.0f};
  float fogStart = 0.0f, fogEnd = 0.0f;
  Color fogColor = sky;
  if (RenderSettings* rs = scene.findFirst<RenderSettings>()) {
    ambient = rs->ambientLight;
    if (rs->fog && std::isfinite(rs->fogStartDistance) && std::isfinite(rs->fogEndDistance)) {
      fogStart = rs->fogStartDistance;
      fogEnd = rs->fogEndDistance;
      fogColor = rs->fogColor;
    }
  }

  // Meshes: gather, cull, then opaque before transparent.
  im.batch.collect(scene, im.items);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glUseProgram(im.lit);
  glUniform3f(im.litU.lightDir, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(im.litU.lightColor, lightColor.r, lightColor.g, lightColor.b);
  glUniform3f(im.litU.ambient, ambient.r, ambient.g, ambient.b);
  glUniform3f(im.litU.camPos, camPos.x, camPos.y, camPos.z);
  glUniform3f(im.litU.fogColor, fogColor.r, fogColor.g, fogColor.b);
  glUniform2f(im.litU.fog, fogStart, fogEnd);
  std::stable_partition(im.items.begin(), im.items.end(), [](const DrawItem& d) { return d.color.a >= 0.999f; });
  bool blending = false;
  for (const DrawItem& d : im.items) {
    auto it = im.meshes.find(d.key);
    GpuMesh* g = nullptr;
    if (it != im.meshes.end()) {
      g = &it->second;
    } else {
      Mesh mesh = im.batch.build(d);
      g = &im.upload(d.key, mesh);
    }
    g->lastUsed = stats_.frames;
    if (g->count == 0) continue;
    Vector3 c = d.model.multiplyPoint3x4(g->centre);
    float r = g->radius * d.maxScale;
    bool outside = false;
    for (const Plane4& p : planes)
      if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) {
        outside = true;
        break;
      }
    if (outside) {
      ++stats_.meshesCulled;
      continue;
    }
    if (d.color.a < 0.999f && !blending) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    Matrix4x4 mvp = viewProj * d.model;
    Matrix4x4 inv = d.model.inverse();
    // The normal matrix is the inverse transpose; uploaded transposed, so the inverse as is.
    float nm[9] = {inv.m[0][0], inv.m[1][0], inv.m[2][0], inv.m[0][1], inv.m[1][1], inv.m[2][1], inv.m[0][2], inv.m[1][2], inv.m[2][2]};
    setMat4(im.litU.mvp, mvp);
    setMat4(im.litU.model, d.model);
    glUniformMatrix3fv(im.litU.normalMat, 1, GL_TRUE, nm);
    glUniform4f(im.litU.color, d.color.r, d.color.g, d.color.b, d.color.a);
    glFrontFace(d.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.meshesDrawn;
  }
  glFrontFace(GL_CW);
  // Terrain and other meshes of renderers that went away are dropped after a while.
  if (stats_.frames % 300 == 0) {
    for (auto it = im.meshes.begin(); it != im.meshes.end();) {
      if (stats_.frames - it->second.lastUsed > 600) {
        Impl::release(it->second);
        it = im.meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Lines and particles: blended, no depth writes, no culling.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(im.fx);
  setMat4(im.fxU.viewProj, viewProj);
  glUniform3f(im.fxU.camPos, camPos.x, camPos.y, camPos.z);
  glUniform3f(im.fxU.fogColor, fogColor.r, fogColor.g, fogColor.b);
  glUniform2f(im.fxU.fog, fogStart, fogEnd);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (bool additive : {false, true}) {
    im.fxVerts.clear();
    im.batch.lines(scene, camPos, additive, im.fxVerts);
    stats_.lineVertices += static_cast<int>(im.fxVerts.size());
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    im.drawFx(im.fxVerts, GL_TRIANGLES, false);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  Vector3 camRight = cam->transform().right(), camUp = cam->transform().up();
  for (int pass = 0; pass < 2; ++pass) {
    bool additive = pass == 1;
    im.fxVerts.clear();
    stats_.particles += im.batch.particles(scene, camRight, camUp, additive, im.fxVerts);
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    im.drawFx(im.fxVerts, GL_TRIANGLES, true);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

bool Renderer::captureScreen(const std::string& path, std::string& error) const {
  int w = window_.width(), h = window_.height();
  if (w <= 0 || h <= 0) {
    error = "no window to capture";
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows start at the bottom; PNG's at the top. The frame is opaque.
  std::vector<unsigned char> flipped(pixels.size());
  std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::copy_n(&pixels[static_cast<std::size_t>(h - 1 - y) * row], row, &flipped[static_cast<std::size_t>(y) * row]);
    for (std::size_t x = 0; x < static_cast<std::size_t>(w); ++x) flipped[static_cast<std::size_t>(y) * row + x * 4 + 3] = 255;
  }
  return writePng(path, w, h, flipped.data(), error);
}

}  // namespace engine
