#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ModelAsset.h"
#include "engine/render/QualitySettings.h"
#include "engine/gui/Texture.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderBatch.h"
#include "engine/time/Time.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Skybox.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uShadowMat;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadow;
void main() {
  vWorld = (uModel * vec4(aPos, 1.0)).xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  vUv = aUv;
  vShadow = uShadowMat * vec4(vWorld, 1.0);
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// One program for each KIND (0 lit, 1 unlit, 2 terrain: colour by height and slope, 3 water), each
// with and without CUTOUT (texture and alpha test) and SHADOWS (the shadow map lookup). A software
// rasteriser runs every branch of a shader for every pixel, and a shader that may discard loses
// the early depth test, so each surface gets only the code it needs.
// The fog of the surfaces and of the effects, one formula per mode; "@fogAt" in a fragment shader
// stands for it (the shader declares uFog, uFogMode and uFogDensity). Chosen by selects, with one
// exp for both exponential kinds: a software renderer works out every branch for every pixel.
const char* kFogAt = R"(float fogAt(float dist) {
  float k = uFogDensity * dist;
  float thick = 1.0 - exp(-(uFogMode == 3 ? k * k : k));
  float linear = uFog.y > uFog.x ? clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-6), 0.0, 1.0) : 0.0;
  return uFogMode == 1 ? linear : (uFogMode == 2 || uFogMode == 3 ? thick : 0.0);
}
)";

// The colour ramp of the image effect "ColorCorrectionRamp": each channel, moved by its offset,
// looked up in its own channel of the ramp's first row at the nearest texel ("@rampAt"; RAMP 0
// leaves colours as they are). A filtered, mipmapped lookup costs a software renderer several
// times as much, for a difference of under one step of the ramp.
const char* kRampAt = R"(uniform sampler2D _RampTex;
uniform vec4 _RampOffset;
uniform int uRampWidth;
vec3 rampAt(vec3 c) {
#if RAMP
  ivec3 i = clamp(ivec3(clamp(c + _RampOffset.rgb, 0.0, 1.0) * float(uRampWidth)), 0, uRampWidth - 1);
  return vec3(texelFetch(_RampTex, ivec2(i.r, 0), 0).r, texelFetch(_RampTex, ivec2(i.g, 0), 0).g,
              texelFetch(_RampTex, ivec2(i.b, 0), 0).b);
#else
  return c;
#endif
}
)";

const char* kLitFragment = R"(#version 330 core
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform int uUseTex;
uniform sampler2D uTex;
uniform mediump sampler2DShadow uShadowMap;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uFogMode;
uniform float uFogDensity;
uniform vec3 uSkyTop;
uniform float uTime;
uniform int uHasReflect;
uniform samplerCube uReflect;
out vec4 fragColor;

@fogAt
@rampAt
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
float shadowAt() {
#if SHADOWS == 0
  return 1.0;
#else
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // One tap: linear filtering of a depth texture already blends the four nearest comparisons.
  return 0.35 + 0.65 * texture(uShadowMap, vec3(p.xy, p.z - 0.0015));
#endif
}
void main() {
  vec4 base = uColor * vColor;
#if CUTOUT
  if (uUseTex != 0) base *= texture(uTex, vUv);
  if (base.a < 0.02) discard;
#endif
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toCam = uCamPos - vWorld;
  float dist = length(toCam);
#if KIND == 2
  {
    // Land: sand at the water's edge, grass with patches, rock on steep or high ground, snow on
    // the peaks; the patches break up large flat areas.
    float grain = noise(vWorld.xz * 0.045);
    float fine = noise(vWorld.xz * 0.6);
    float h = vWorld.y + (grain - 0.5) * 8.0;
    vec3 grass = mix(vec3(0.33, 0.55, 0.22), vec3(0.47, 0.66, 0.28), grain) * (0.92 + 0.16 * fine);
    vec3 sand = vec3(0.86, 0.79, 0.56);
    vec3 rock = mix(vec3(0.47, 0.44, 0.40), vec3(0.58, 0.55, 0.50), fine);
    vec3 snow = vec3(0.95, 0.96, 0.98);
    vec3 c = mix(sand, grass, smoothstep(-3.2, -1.6, vWorld.y));
    c = mix(c, rock, smoothstep(0.84, 0.70, n.y));
    c = mix(c, rock, smoothstep(110.0, 150.0, h));
    c = mix(c, snow, smoothstep(190.0, 215.0, h) * smoothstep(0.45, 0.7, n.y));
    base.rgb *= c;
  }
#endif
  vec3 c;
#if KIND == 1
  c = base.rgb;
#elif KIND == 3
  {
    vec2 q = vWorld.xz * 0.08;
    vec3 wn = normalize(vec3(sin(q.x * 3.1 + uTime * 1.3) * 0.06 + (noise(q * 4.0 + uTime * 0.4) - 0.5) * 0.12, 1.0,
                             cos(q.y * 2.7 + uTime * 1.1) * 0.06 + (noise(q * 4.0 - uTime * 0.3) - 0.5) * 0.12));
    vec3 v = toCam / max(dist, 0.001);
    float fres = pow(1.0 - max(dot(wn, v), 0.0), 3.0);
    vec3 deep = base.rgb * vec3(0.10, 0.32, 0.45);
    vec3 sky = mix(uFogColor, uSkyTop, 0.5);
    if (uHasReflect != 0) {
      vec3 r = reflect(-v, wn);
      sky = texture(uReflect, vec3(r.x, r.y, r.z)).rgb;
    }
    vec3 h = normalize(v - uLightDir);
    float glint = pow(max(dot(wn, h), 0.0), 120.0) * shadowAt();
    c = mix(deep * (uAmbient + uLightColor * 0.5), sky, 0.25 + 0.65 * fres) + uLightColor * glint;
  }
#else
  {
    float diffuse = max(dot(n, -uLightDir), 0.0) * shadowAt();
    vec3 hemi = mix(uAmbient * vec3(0.80, 0.78, 0.70), uAmbient * mix(vec3(1.0), uSkyTop * 1.6, 0.25), n.y * 0.5 + 0.5);
    c = base.rgb * (hemi + uLightColor * diffuse);
  }
#endif
  c = mix(c, uFogColor, fogAt(dist));
  fragColor = vec4(rampAt(c), base.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* kDepthFragment = R"(#version 330 core
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle over the whole screen; each pixel looks up its view direction.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
  vDir = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
precision mediump float;
in vec3 vDir;
uniform vec3 uHorizon;
uniform vec3 uTop;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
out vec4 fragColor;
@rampAt
void main() {
  vec3 d = normalize(vDir);
  float up = d.y;
  vec3 c = mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.55));
  c = mix(c, uHorizon * 0.92, clamp(-up * 4.0, 0.0, 1.0));
  float s = max(dot(d, -uSunDir), 0.0);
  float disc = smoothstep(1.0 - 0.0006 * uSunSize, 1.0 - 0.0003 * uSunSize, s);
  float glow = pow(s, 64.0 / max(uSunSize, 0.05)) * 0.45 + pow(s, 8.0) * 0.12;
  c += uSunColor * (disc + glow);
  fragColor = vec4(rampAt(c), 1.0);
}
)";

// The six faces of a painted sky as the layers of one image, each face's row 0 at its bottom: a
// side face's vertical is the view's elevation, the top face's is +Z. The face and the place on
// it are chosen by selects and read once: a software renderer runs every branch for every pixel.
const char* kSkyboxFragment = R"(#version 330 core
precision mediump float;
in vec3 vDir;
uniform mediump sampler2DArray uFaces;
out vec4 fragColor;
@rampAt
void main() {
  vec3 d = normalize(vDir);
  vec3 a = abs(d);
  bool alongY = a.y >= a.x && a.y >= a.z;
  bool alongX = !alongY && a.x >= a.z;
  vec2 onY = vec2(d.x, d.y > 0.0 ? d.z : -d.z) / a.y;
  vec2 onX = vec2(d.x > 0.0 ? -d.z : d.z, d.y) / a.x;
  vec2 onZ = vec2(d.z > 0.0 ? d.x : -d.x, d.y) / a.z;
  vec2 uv = alongY ? onY : (alongX ? onX : onZ);
  float layer = alongY ? (d.y > 0.0 ? 2.0 : 3.0) : (alongX ? (d.x > 0.0 ? 0.0 : 1.0) : (d.z > 0.0 ? 4.0 : 5.0));
  fragColor = vec4(rampAt(texture(uFaces, vec3(uv * 0.5 + 0.5, layer)).rgb), 1.0);
}
)";

// The gradient sky worked out once into the faces of a cube map, which the sky then reads with one
// lookup a pixel. A face's pixels take their directions from its axes, as GL lays out a cube map:
// across the face, down it, and out through it.
const char* kSkyBakeVertex = R"(#version 330 core
uniform mat3 uFace;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vDir = uFace * vec3(p, 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyCubeFragment = R"(#version 330 core
precision mediump float;
in vec3 vDir;
uniform samplerCube uSky;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uSky, vDir).rgb, 1.0); }
)";

// Each face's axes as the columns of a matrix: across, down, out (+X, -X, +Y, -Y, +Z, -Z).
const float kCubeFaces[6][9] = {
    {0, 0, -1, 0, -1, 0, 1, 0, 0}, {0, 0, 1, 0, -1, 0, -1, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 1, 0},
    {1, 0, 0, 0, 0, -1, 0, -1, 0}, {1, 0, 0, 0, -1, 0, 0, 0, 1},  {-1, 0, 0, 0, -1, 0, 0, 0, -1},
};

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
uniform int uFogMode;
uniform float uFogDensity;
out vec4 fragColor;
@fogAt
@rampAt
void main() {
  vec4 c = vColor;
  if (uSoft > 0.5) {
    float r = length(vUv * 2.0 - 1.0);
    c.a *= clamp(1.0 - r, 0.0, 1.0) * 1.6;
    if (c.a <= 0.003) discard;
  }
  c.rgb = mix(c.rgb, uFogColor, fogAt(length(vWorld - uCamPos)));
  fragColor = vec4(rampAt(c.rgb), c.a);
}
)";

const char* kBlitVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kCopyFragment = R"(#version 330 core
precision mediump float;
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUv).rgb, 1.0); }
)";

// The new image (uSource) over the accumulated one (_MainTex): clear inside the start radius,
// the accumulated image weighing up to 1 - _AccumOrig beyond the end radius.
const char* kBlurFragment = R"(#version 330 core
precision mediump float;
in vec2 vUv;
uniform sampler2D _MainTex;
uniform sampler2D uSource;
uniform float _AccumOrig;
uniform vec4 _CenterPos;
uniform float _TransitionCurve;
uniform vec4 _WindowsCorrection;
uniform int uDebug;
out vec4 fragColor;
void main() {
  vec2 px = vUv * _WindowsCorrection.xy;
  float t = clamp(length(px - _CenterPos.xy) * _CenterPos.z - _CenterPos.w, 0.0, 1.0);
  t = pow(t, max(_TransitionCurve, 0.001));
  float keep = mix(1.0, clamp(_AccumOrig, 0.0, 1.0), t);
  vec3 c = mix(texture(_MainTex, vUv).rgb, texture(uSource, vUv).rgb, keep);
  if (uDebug != 0) c = mix(c, vec3(1.0, 0.0, 0.0), t * 0.5);
  fragColor = vec4(c, 1.0);
}
)";

const char* kRampFragment = R"(#version 330 core
precision mediump float;
in vec2 vUv;
uniform sampler2D _MainTex;
uniform int uHasRamp;
out vec4 fragColor;
@rampAt
void main() {
  vec3 c = texture(_MainTex, vUv).rgb;
  fragColor = vec4(uHasRamp != 0 ? rampAt(c) : clamp(c + _RampOffset.rgb, 0.0, 1.0), 1.0);
}
)";

/// `defines` go right after the version line.
GLuint compile(GLenum type, const char* source, const std::string& defines = "") {
  GLuint s = glCreateShader(type);
  std::string text = glslSource(source);
  if (const std::size_t at = text.find("@fogAt\n"); at != std::string::npos) text.replace(at, 7, kFogAt);
  if (const std::size_t at = text.find("@rampAt\n"); at != std::string::npos) text.replace(at, 8, kRampAt);
  if (!defines.empty()) text.insert(text.find('\n') + 1, defines);
  const char* src = text.c_str();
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

GLuint link(const char* vs, const char* fs, const std::string& fsDefines = "") {
  GLuint p = glCreateProgram();
  GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs, fsDefines);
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

/// The largest axis scale of a matrix's linear part.
float maxAxisScale(const Matrix4x4& m) {
  float best = 0.0f;
  for (int j = 0; j < 3; ++j)
    best = std::max(best, std::sqrt(m.m[0][j] * m.m[0][j] + m.m[1][j] * m.m[1][j] + m.m[2][j] * m.m[2][j]));
  return best;
}

float determinant3x3(const Matrix4x4& a) {
  const auto& m = a.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

constexpr int kShadowSize = 1024;
constexpr int kRampUnit = 4;  // the texture unit of the colour ramp the scene's shaders apply
constexpr int kSkyCubeUnit = 5;
constexpr int kSkyCubeSize = 256;  // a face's pixels: about a third of a degree each, finer than the sun's edge

}  // namespace

struct Renderer::Impl {
  /// Where a program takes the colour ramp.
  struct RampUniforms {
    GLint tex = -1, offset = -1, width = -1;
  };
  static RampUniforms rampUniforms(GLuint p) {
    return {glGetUniformLocation(p, "_RampTex"), glGetUniformLocation(p, "_RampOffset"), glGetUniformLocation(p, "uRampWidth")};
  }
  /// The colour ramp the scene's own shaders apply this frame, when it is the camera's only image
  /// effect (see `inlineRamp`).
  struct FrameRamp {
    bool on = false;
    GLuint texture = 0;
    const Texture* image = nullptr;
    Vector4 offset;
  } ramp;
  void sendRamp(const RampUniforms& u) const {
    if (!ramp.on) return;
    glUniform1i(u.tex, kRampUnit);
    glUniform4f(u.offset, ramp.offset.x, ramp.offset.y, ramp.offset.z, ramp.offset.w);
    glUniform1i(u.width, ramp.image->width);
  }
  /// `c` through the frame's ramp, as the shaders' rampAt does it.
  Color ramped(Color c) const {
    if (!ramp.on) return c;
    const int w = ramp.image->width;
    auto at = [&](float v, float offset, int channel) {
      const int i = std::clamp(static_cast<int>(std::clamp(v + offset, 0.0f, 1.0f) * static_cast<float>(w)), 0, w - 1);
      return static_cast<float>(ramp.image->rgba[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(channel)]) / 255.0f;
    };
    return {at(c.r, ramp.offset.x, 0), at(c.g, ramp.offset.y, 1), at(c.b, ramp.offset.z, 2), c.a};
  }

  /// A colour ramp that is the camera's only image effect is applied by the scene's shaders as
  /// they draw: no off-screen image and no full-screen pass, which on a software renderer cost
  /// more than the ramp itself. Blended surfaces take it before they are blended: on a gentle
  /// ramp the difference is too small to see. A chain of effects still runs through its images.
  void inlineRamp() {
    ramp = {};
    if (effects.size() != 1) return;
    effects[0]->updateMaterial();
    const EffectMaterial* m = effects[0]->material();
    if (!m || m->shader() != "ColorCorrectionRamp") return;
    const Texture* t = nullptr;
    if (auto it = m->textures.find("_RampTex"); it != m->textures.end()) t = it->second;
    if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < static_cast<std::size_t>(t->width) * 4) return;
    ramp = {true, textureFor(t, t->width, t->height, t->rgba.data()), t, m->getVector("_RampOffset")};
    effects.clear();
  }

  // The programs that can apply the ramp come in two: [0] without, [1] with it.
  GLuint fx[2] = {}, depth = 0, sky[2] = {}, skybox[2] = {};
  RampUniforms fxRamp[2], skyRamp[2], skyboxRamp[2];
  struct LitUniforms {
    GLint mvp, model, normalMat, color, lightDir, lightColor, ambient, camPos, fogColor, fog, useTex, tex, shadowMap,
        shadowMat, skyTop, time, fogMode, fogDensity, hasReflect, reflect;
    RampUniforms ramp;
  };
  /// The surface programs by kind (lit, unlit, terrain, water), cutout, shadows and ramp, each
  /// linked when first used; each takes the frame's light, fog, shadow and ramp settings the first
  /// time it is used in a frame.
  struct LitProgram {
    GLuint id = 0;
    LitUniforms u{};
    long long frame = -1;
  };
  LitProgram litPrograms[4][2][2][2];
  LitProgram* litNow = nullptr;
  /// The frame's settings every surface program takes.
  struct FrameLight {
    Vector3 lightDir, camPos;
    Color lightColor, ambient, fogColor, skyTop;
    float fogStart = 0, fogEnd = 0, fogDensity = 0, time = 0;
    int fogMode = 0;
    Matrix4x4 shadowMat;
    long long frame = 0;
  } frameLight;
  struct {
    GLint viewProj, soft, camPos, fogColor, fog, fogMode, fogDensity;
  } fxU[2]{};
  GLint skyboxInvViewProj[2] = {-1, -1}, skyboxFaces[2] = {-1, -1};
  /// Painted images by owner, re-sent when their version moves on.
  struct VersionedTexture {
    GLuint texture = 0;
    unsigned versions[6] = {};
    int width = 0, height = 0;
    bool fresh = true;
  };
  std::map<const void*, VersionedTexture> painted;
  struct SkyUniforms {
    GLint invViewProj, horizon, top, sunDir, sunColor, sunSize;
  } skyU[2]{}, skyBakeU[2]{};
  /// What the gradient sky is made of; its cube map is worked out again when that changes.
  struct SkyKey {
    Color horizon, top, sunColor;
    Vector3 sunDir;
    float sunSize = 0;
    bool ramp = false;
    const Texture* rampImage = nullptr;
    Vector4 rampOffset;
    bool operator==(const SkyKey&) const = default;
  };
  GLuint skyBake[2] = {}, skyCubeProg = 0, skyCube = 0;
  RenderImage skyFace;  ///< where a face of the sky's cube map is drawn
  std::vector<std::uint8_t> skyPixels;
  GLint skyBakeFace[2] = {-1, -1}, skyCubeInvViewProj = -1, skyCubeSampler = -1;
  RampUniforms skyBakeRamp[2];
  SkyKey skyCubeKey, skyLastKey;
  bool skyCubeMade = false;

  void sendSky(const SkyUniforms& u, const SkyKey& k) const {
    glUniform3f(u.horizon, k.horizon.r, k.horizon.g, k.horizon.b);
    glUniform3f(u.top, k.top.r, k.top.g, k.top.b);
    glUniform3f(u.sunDir, k.sunDir.x, k.sunDir.y, k.sunDir.z);
    glUniform3f(u.sunColor, k.sunColor.r, k.sunColor.g, k.sunColor.b);
    glUniform1f(u.sunSize, k.sunSize);
  }

  /// The cube map of the sky `key` describes, worked out when it changed; false where none can be
  /// drawn. Each face is drawn off screen and read back into the cube map, which is never drawn
  /// into: a software renderer that samples an image drawn into waits for the whole frame so far.
  /// Leaves `target` bound, with the depth test on.
  bool skyCubeFor(const SkyKey& key, GLuint target, int w, int h) {
    if (skyCubeMade && key == skyCubeKey) return true;
    if (!skyCube) {
      glGenTextures(1, &skyCube);
      glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
      makeImage(skyFace, kSkyCubeSize, kSkyCubeSize);
      skyPixels.resize(static_cast<std::size_t>(kSkyCubeSize) * kSkyCubeSize * 4);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, skyFace.framebuffer);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, kSkyCubeSize, kSkyCubeSize);
    glDisable(GL_DEPTH_TEST);
    const int r = key.ramp ? 1 : 0;
    glUseProgram(skyBake[r]);
    sendSky(skyBakeU[r], key);
    sendRamp(skyBakeRamp[r]);
    glBindVertexArray(emptyVao);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int f = 0; f < 6 && ok; ++f) {
      glUniformMatrix3fv(skyBakeFace[r], 1, GL_FALSE, kCubeFaces[f]);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glReadPixels(0, 0, kSkyCubeSize, kSkyCubeSize, GL_RGBA, GL_UNSIGNED_BYTE, skyPixels.data());
      glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube);
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, GL_RGBA8, kSkyCubeSize, kSkyCubeSize, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, skyPixels.data());
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glEnable(GL_DEPTH_TEST);
    skyCubeMade = ok;
    skyCubeKey = key;
    return ok;
  }
  GLint depthMvp = -1;
  GLuint fxVao = 0, fxVbo = 0, emptyVao = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint copyProg = 0, blurProg = 0, rampProg = 0;
  RenderImage sceneImage, scratchImage;
  GLuint sceneDepth = 0;
  std::vector<ImageEffect*> effects;
  std::unique_ptr<RenderImage> betweenImages[2];  ///< between effects of a chain
  std::size_t fxCapacity = 0;
  std::map<MeshKey, GpuMesh> meshes;
  std::map<const void*, GLuint> textures;
  std::vector<DrawItem> items;
  /// An item drawn this frame: its distance, index, whether it takes shadows, and its turn
  /// (opaque, then water, then transparent).
  struct Drawn {
    float dist;
    int index;
    bool shadowed;
    int turn;
  };
  std::vector<Drawn> order;
  std::vector<FxVertex> fxVerts;
  std::vector<Color32> scaledFace;
  RenderBatch batch;

  struct Backend : ImageEffectBackend {
    Impl* im = nullptr;
    std::unique_ptr<RenderImage> createImage(int w, int h) override {
      auto img = std::make_unique<RenderImage>();
      makeImage(*img, std::max(1, w), std::max(1, h));
      return img;
    }
    void destroyImage(RenderImage& img) override {
      im->changing(img);
      freeImage(img);
    }
    void blit(const RenderImage& src, RenderImage& dst, const EffectMaterial* m) override { im->blit(src, dst, m); }
  } backend;

  Impl() {
    backend.im = this;
    for (int r = 0; r < 2; ++r) {
      const std::string defines = "#define RAMP " + std::to_string(r) + "\n";
      GLuint f = fx[r] = link(kFxVertex, kFxFragment, defines);
      auto u = [&](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
      fxU[r] = {u(f, "uViewProj"), u(f, "uSoft"), u(f, "uCamPos"), u(f, "uFogColor"), u(f, "uFog"), u(f, "uFogMode"), u(f, "uFogDensity")};
      fxRamp[r] = rampUniforms(f);
      GLuint g = sky[r] = link(kSkyVertex, kSkyFragment, defines);
      skyU[r] = {u(g, "uInvViewProj"), u(g, "uHorizon"), u(g, "uTop"), u(g, "uSunDir"), u(g, "uSunColor"), u(g, "uSunSize")};
      skyRamp[r] = rampUniforms(g);
      GLuint k = skyBake[r] = link(kSkyBakeVertex, kSkyFragment, defines);
      skyBakeU[r] = {-1, u(k, "uHorizon"), u(k, "uTop"), u(k, "uSunDir"), u(k, "uSunColor"), u(k, "uSunSize")};
      skyBakeFace[r] = u(k, "uFace");
      skyBakeRamp[r] = rampUniforms(k);
      GLuint b = skybox[r] = link(kSkyVertex, kSkyboxFragment, defines);
      skyboxInvViewProj[r] = u(b, "uInvViewProj");
      skyboxFaces[r] = u(b, "uFaces");
      skyboxRamp[r] = rampUniforms(b);
    }
    skyCubeProg = link(kSkyVertex, kSkyCubeFragment);
    skyCubeInvViewProj = glGetUniformLocation(skyCubeProg, "uInvViewProj");
    skyCubeSampler = glGetUniformLocation(skyCubeProg, "uSky");
#ifdef GL_TEXTURE_CUBE_MAP_SEAMLESS
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);  // filtering across the faces' edges, as GL ES always does
#endif
    depth = link(kDepthVertex, kDepthFragment);
    depthMvp = glGetUniformLocation(depth, "uMvp");
    copyProg = link(kBlitVertex, kCopyFragment);
    blurProg = link(kBlitVertex, kBlurFragment);
    rampProg = link(kBlitVertex, kRampFragment, "#define RAMP 1\n");
    glGenVertexArrays(1, &emptyVao);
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
    for (auto& [k, t] : textures) glDeleteTextures(1, &t);
    for (auto& [k, t] : painted) glDeleteTextures(1, &t.texture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    glDeleteBuffers(1, &fxVbo);
    glDeleteVertexArrays(1, &fxVao);
    glDeleteVertexArrays(1, &emptyVao);
    for (auto& byKind : litPrograms)
      for (auto& byCutout : byKind)
        for (auto& byShadows : byCutout)
          for (LitProgram& p : byShadows)
            if (p.id) glDeleteProgram(p.id);
    for (int r = 0; r < 2; ++r) {
      glDeleteProgram(fx[r]);
      glDeleteProgram(sky[r]);
      glDeleteProgram(skyBake[r]);
      glDeleteProgram(skybox[r]);
    }
    glDeleteProgram(skyCubeProg);
    if (skyCube) glDeleteTextures(1, &skyCube);
    freeImage(skyFace);
    glDeleteProgram(depth);
    glDeleteProgram(copyProg);
    glDeleteProgram(blurProg);
    glDeleteProgram(rampProg);
    freeImage(sceneImage);
    freeImage(scratchImage);
    for (auto& b : betweenImages)
      if (b) freeImage(*b);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
  }

  static void makeImage(RenderImage& img, int w, int h) {
    img.width = w;
    img.height = h;
    glGenTextures(1, &img.texture);
    glBindTexture(GL_TEXTURE_2D, img.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &img.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, img.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, img.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  static void freeImage(RenderImage& img) {
    if (img.framebuffer) glDeleteFramebuffers(1, &img.framebuffer);
    if (img.texture) glDeleteTextures(1, &img.texture);
    img = RenderImage{};
  }

  /// The off-screen image the scene is drawn into when effects follow, with its depth buffer.
  bool ensureSceneImage(int w, int h) {
    if (sceneImage.width == w && sceneImage.height == h && sceneImage.framebuffer) return true;
    freeImage(sceneImage);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    makeImage(sceneImage, w, h);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneImage.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      Log::warning("render: no off-screen images on this GL; image effects are off");
      freeImage(sceneImage);
    }
    return ok;
  }

  void bindImage(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
  }

  /// A plain copy into an image between two effects, not yet made: until one of the two images is
  /// drawn into, whoever reads the copy reads the original. So a chain's copies cost no
  /// full-screen pass (a motion blur hands on its accumulated image that way).
  struct PendingCopy {
    const RenderImage* from = nullptr;
    const RenderImage* to = nullptr;
  } pending;

  const RenderImage& readable(const RenderImage& img) const { return &img == pending.to ? *pending.from : img; }

  /// Makes the pending copy, if any.
  void copyPending() {
    if (!pending.to) return;
    const PendingCopy p = pending;
    pending = {};
    draw(*p.from, const_cast<RenderImage&>(*p.to), nullptr);
  }

  /// Before `img` is drawn into or let go.
  void changing(const RenderImage& img) {
    if (pending.to == &img) pending = {};  // its copy is not wanted any more
    else if (pending.from == &img) copyPending();
  }

  void blit(const RenderImage& src, RenderImage& dst, const EffectMaterial* m) {
    changing(dst);
    const RenderImage& from = readable(src);
    const bool between = &dst == betweenImages[0].get() || &dst == betweenImages[1].get();
    if (!m && between && &from != &dst && from.texture && from.width == dst.width && from.height == dst.height) {
      copyPending();
      pending = {&from, &dst};
      return;
    }
    draw(from, dst, m);
  }

  void draw(const RenderImage& src, RenderImage& dst, const EffectMaterial* m) {
    // Reading and writing one image at once is undefined: draw into a scratch image, which then
    // becomes the destination (the two swap their GL images: one full-screen pass fewer than a copy).
    bool feedback = m && std::any_of(m->images.begin(), m->images.end(), [&](const auto& kv) { return kv.second && kv.second->texture == dst.texture; });
    if (feedback && dst.texture) {
      if (scratchImage.width != dst.width || scratchImage.height != dst.height) {
        freeImage(scratchImage);
        makeImage(scratchImage, dst.width, dst.height);
      }
      draw(src, scratchImage, m);
      std::swap(scratchImage.texture, dst.texture);
      std::swap(scratchImage.framebuffer, dst.framebuffer);
      return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, dst.framebuffer);
    glViewport(0, 0, dst.width, dst.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    GLuint prog = copyProg;
    if (m && m->shader() == "MotionBlurEdge") prog = blurProg;
    if (m && m->shader() == "ColorCorrectionRamp") prog = rampProg;
    glUseProgram(prog);
    auto loc = [&](const char* n) { return glGetUniformLocation(prog, n); };
    const RenderImage* main = &src;
    if (m)
      if (auto it = m->images.find("_MainTex"); it != m->images.end() && it->second) main = &readable(*it->second);
    bindImage(0, main->texture);
    glUniform1i(loc("_MainTex"), 0);
    if (prog == blurProg) {
      bindImage(1, src.texture);
      glUniform1i(loc("uSource"), 1);
      glUniform1f(loc("_AccumOrig"), m->getFloat("_AccumOrig"));
      Vector4 c = m->getVector("_CenterPos");
      glUniform4f(loc("_CenterPos"), c.x, c.y, c.z, c.w);
      glUniform1f(loc("_TransitionCurve"), m->getFloat("_TransitionCurve"));
      Vector4 wc = ImageEffect::globalVectors()["_WindowsCorrection"];
      glUniform4f(loc("_WindowsCorrection"), wc.x, wc.y, wc.z, wc.w);
      glUniform1i(loc("uDebug"), ImageEffect::globalKeywords().count("MOTIONBLUREDGE_DEBUG") ? 1 : 0);
    } else if (prog == rampProg) {
      const Texture* ramp = nullptr;
      if (auto it = m->textures.find("_RampTex"); it != m->textures.end()) ramp = it->second;
      GLuint rt = ramp && !ramp->rgba.empty() ? textureFor(ramp, ramp->width, ramp->height, ramp->rgba.data()) : 0;
      bindImage(1, rt);
      glUniform1i(loc("_RampTex"), 1);
      glUniform1i(loc("uHasRamp"), rt ? 1 : 0);
      glUniform1i(loc("uRampWidth"), rt ? ramp->width : 1);
      Vector4 o = m->getVector("_RampOffset");
      glUniform4f(loc("_RampOffset"), o.x, o.y, o.z, o.w);
    }
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    bindImage(1, 0);
    bindImage(0, 0);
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
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh.indices.size());
    g.centre = mesh.boundsCentre;
    g.radius = mesh.boundsRadius;
    return meshes.emplace(key, g).first->second;
  }

  GpuMesh* meshFor(const DrawItem& d, long long frame) {
    auto it = meshes.find(d.key);
    GpuMesh* g = it != meshes.end() ? &it->second : &upload(d.key, batch.build(d));
    g->lastUsed = frame;
    return g;
  }

  /// One GL texture for each image, made at first use.
  GLuint textureFor(const void* owner, int w, int h, const std::uint8_t* rgba) {
    auto it = textures.find(owner);
    if (it != textures.end()) return it->second;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures.emplace(owner, t);
    return t;
  }

  /// A sky's six faces as the layers of one array texture, clamped at their edges, each layer
  /// re-sent when its face is painted again. The layers take the first face's size; a face of
  /// another size is scaled to it.
  GLuint skyFacesTexture(const SkyboxMaterial& sky) {
    VersionedTexture& t = painted[&sky];
    const SkyImage& first = *sky.face(0);
    const int w = std::max(1, first.width), h = std::max(1, first.height);
    if (!t.texture) {
      glGenTextures(1, &t.texture);
      glBindTexture(GL_TEXTURE_2D_ARRAY, t.texture);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, t.texture);
    if (t.fresh || t.width != w || t.height != h) {
      glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h, 6, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      t.width = w, t.height = h;
      t.fresh = true;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int f = 0; f < 6; ++f) {
      const SkyImage& img = *sky.face(f);
      if (!t.fresh && t.versions[f] == img.version) continue;
      const Color32* px = img.pixels.data();
      if (img.width != w || img.height != h || img.pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        scaledFace.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Color32{});
        for (int y = 0; y < h && img.width > 0 && img.height > 0; ++y)
          for (int x = 0; x < w; ++x) {
            std::size_t from = static_cast<std::size_t>(y * img.height / h) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x * img.width / w);
            if (from < img.pixels.size()) scaledFace[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = img.pixels[from];
          }
        px = scaledFace.data();
      }
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, f, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
      t.versions[f] = img.version;
    }
    t.fresh = false;
    return t.texture;
  }

  /// A cube map's GL texture with the faces that changed re-sent.
  GLuint cubeTexture(const Cubemap& cube) {
    VersionedTexture& t = painted[&cube];
    if (!t.texture) {
      glGenTextures(1, &t.texture);
      glBindTexture(GL_TEXTURE_CUBE_MAP, t.texture);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int f = 0; f < 6; ++f) {
      const auto& px = cube.faces[static_cast<std::size_t>(f)];
      if (!t.fresh && t.versions[f] == cube.versions[static_cast<std::size_t>(f)]) continue;
      if (px.size() < static_cast<std::size_t>(cube.size) * static_cast<std::size_t>(cube.size) || cube.size <= 0) continue;
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, GL_RGBA8, cube.size, cube.size, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, px.data());
      t.versions[f] = cube.versions[static_cast<std::size_t>(f)];
    }
    t.fresh = false;
    return t.texture;
  }

  void ensureShadowMap() {
    if (shadowFbo) return;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::warning("render: no shadow map on this GL; drawing without shadows");
      glDeleteFramebuffers(1, &shadowFbo);
      shadowFbo = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  /// Makes a surface program current; true when it changed (its per-draw settings must be sent again).
  bool useLit(int kind, bool cutout, bool shadowed) {
    if (kind == 1) shadowed = false;  // unlit surfaces take no light, so no shadow
    LitProgram& p = litPrograms[kind][cutout ? 1 : 0][shadowed ? 1 : 0][ramp.on ? 1 : 0];
    if (&p == litNow) return false;
    litNow = &p;
    if (!p.id) {
      p.id = link(kLitVertex, kLitFragment,
                  "#define KIND " + std::to_string(kind) + "\n#define CUTOUT " + std::to_string(cutout ? 1 : 0) +
                      "\n#define SHADOWS " + std::to_string(shadowed ? 1 : 0) + "\n#define RAMP " +
                      std::to_string(ramp.on ? 1 : 0) + "\n");
      auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
      p.u = {u("uMvp"),      u("uModel"),     u("uNormalMat"),   u("uColor"),     u("uLightDir"), u("uLightColor"),
             u("uAmbient"),  u("uCamPos"),    u("uFogColor"),    u("uFog"),       u("uUseTex"),   u("uTex"),
             u("uShadowMap"), u("uShadowMat"), u("uSkyTop"),     u("uTime"),      u("uFogMode"),  u("uFogDensity"),
             u("uHasReflect"), u("uReflect"), rampUniforms(p.id)};
    }
    glUseProgram(p.id);
    if (p.frame == frameLight.frame) return true;
    p.frame = frameLight.frame;
    const FrameLight& f = frameLight;
    glUniform3f(p.u.lightDir, f.lightDir.x, f.lightDir.y, f.lightDir.z);
    glUniform3f(p.u.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
    glUniform3f(p.u.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
    glUniform3f(p.u.camPos, f.camPos.x, f.camPos.y, f.camPos.z);
    glUniform3f(p.u.fogColor, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    glUniform2f(p.u.fog, f.fogStart, f.fogEnd);
    glUniform1i(p.u.fogMode, f.fogMode);
    glUniform1f(p.u.fogDensity, f.fogDensity);
    glUniform1i(p.u.reflect, 2);
    glUniform3f(p.u.skyTop, f.skyTop.r, f.skyTop.g, f.skyTop.b);
    glUniform1f(p.u.time, f.time);
    glUniform1i(p.u.tex, 0);
    glUniform1i(p.u.shadowMap, 1);
    setMat4(p.u.shadowMat, f.shadowMat);
    sendRamp(p.u.ramp);
    return true;
  }

  int fxNow = 0;  ///< the fx program in use: [1] applies the ramp
  /// Makes the lines' and particles' program current with the frame's view and fog.
  void useFx(int r, const Matrix4x4& viewProj, const Vector3& camPos) {
    fxNow = r;
    const auto& u = fxU[r];
    const FrameLight& f = frameLight;
    glUseProgram(fx[r]);
    setMat4(u.viewProj, viewProj);
    glUniform3f(u.camPos, camPos.x, camPos.y, camPos.z);
    glUniform3f(u.fogColor, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    glUniform2f(u.fog, f.fogStart, f.fogEnd);
    glUniform1i(u.fogMode, f.fogMode);
    glUniform1f(u.fogDensity, f.fogDensity);
    sendRamp(fxRamp[r]);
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
    glUniform1f(fxU[fxNow].soft, soft ? 1.0f : 0.0f);
    glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size()));
  }
};

Renderer::Renderer(Window& window) : window_(window), impl_(std::make_unique<Impl>()) {
  ScreenCapture::setAvailable(true);
  ImageEffect::setBackend(&impl_->backend);
  LineRenderer::setDrawn(true);
}

Renderer::~Renderer() {
  LineRenderer::setDrawn(false);
  if (ImageEffect::backend() == &impl_->backend) ImageEffect::setBackend(nullptr);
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
  Camera* cam = Camera::current();
  // With image effects on the camera, the scene goes to an off-screen image first.
  im.effects.clear();
  if (cam && QualitySettings::imageEffects())
    for (const auto& c : cam->node().components())
      if (auto* e = dynamic_cast<ImageEffect*>(c.get()); e && e->isActiveAndEnabled()) im.effects.push_back(e);
  GLuint target = 0;
  im.inlineRamp();
  if (!im.effects.empty() && im.ensureSceneImage(w, h)) target = im.sceneImage.framebuffer;
  else im.effects.clear();
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  Color sky = cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1.0f};
  const Color clear = im.ramped(sky);
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ++stats_.frames;
  stats_.meshesDrawn = stats_.meshesCulled = stats_.lineVertices = stats_.particles = stats_.shadowCasters = 0;
  if (!cam) {
    if (!warnedNoCamera_) Log::warning("render: no enabled camera in scene \"" + scene.name() + "\"; nothing to show");
    warnedNoCamera_ = true;
    return;
  }
  warnedNoCamera_ = false;

  // The camera where it is drawn: its drawn matrix without the scale.
  Matrix4x4 camWorld = cam->transform().drawMatrix(alpha_);
  const Vector3 camRight = camWorld.getColumn3(0).normalized(), camUp = camWorld.getColumn3(1).normalized(),
                camForward = camWorld.getColumn3(2).normalized();
  const Vector3 camPos = camWorld.getColumn3(3);
  for (int i = 0; i < 3; ++i) {
    camWorld.m[i][0] = camRight[i];
    camWorld.m[i][1] = camUp[i];
    camWorld.m[i][2] = camForward[i];
  }
  Matrix4x4 view = alpha_ < 1.0f ? camWorld.inverse() : cam->worldToCameraMatrix();
  Matrix4x4 proj = cam->projectionMatrix(static_cast<float>(w) / static_cast<float>(h));
  Matrix4x4 viewProj = proj * view;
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

  // Lighting, fog and sky of the scene.
  Vector3 lightDir = Vector3{0.35f, -0.8f, 0.5f}.normalized();
  Color lightColor{1.0f, 0.96f, 0.88f, 1.0f};
  if (Light* l = scene.findFirst<Light>()) {
    lightDir = l->transform().forward();
    float k = std::isfinite(l->intensity) ? std::max(0.0f, l->intensity) : 1.0f;
    lightColor = {l->color.r * k, l->color.g * k, l->color.b * k, 1.0f};
  }
  Color ambient{0.42f, 0.45f, 0.52f, 1.0f};
  float fogStart = 0.0f, fogEnd = 0.0f, fogDensity = 0.0f, fogCutoff = std::numeric_limits<float>::infinity();
  int fogMode = 0;
  Color fogColor = sky;
  Color skyTop = sky;
  const RenderSettings* rs = scene.findFirst<RenderSettings>();
  bool drawSky = false, shadows = false;
  float shadowDistance = 90.0f;
  if (rs) {
    ambient = rs->ambientLight;
    if (rs->fog && std::isfinite(rs->fogCutoffDistance())) {
      fogStart = rs->fogStartDistance;
      fogEnd = rs->fogEndDistance;
      fogDensity = rs->fogDensity;
      fogMode = static_cast<int>(rs->fogMode);
      fogCutoff = rs->fogCutoffDistance();
      fogColor = rs->fogColor;
    } else if (rs->sky) {
      fogColor = rs->skyHorizonColor;
    }
    drawSky = rs->sky;
    if (drawSky) skyTop = rs->skyTopColor;
    shadows = rs->shadows && QualitySettings::shadows();
    if (std::isfinite(rs->shadowDistance)) shadowDistance = std::clamp(rs->shadowDistance, 10.0f, 400.0f);
  }

  im.batch.collect(scene, im.items, alpha_);

  // The shadow map: an orthographic view along the light over the part of the scene nearest the
  // camera, so the plane and what it flies over get crisp shadows and far things none.
  Matrix4x4 shadowMat;
  // The shadow map's clip space scaled per metre across and along the light, for who receives.
  float shadowAcross = 0.0f, shadowAlong = 0.0f;
  if (shadows) im.ensureShadowMap();
  shadows = shadows && im.shadowFbo;
  if (shadows) {
    float half = shadowDistance * 0.5f;
    Vector3 centre = camPos + camForward * half;
    Vector3 up = std::fabs(lightDir.y) > 0.95f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    Matrix4x4 lightView = Matrix4x4::Rotate(Quaternion::Inverse(Quaternion::LookRotation(lightDir, up))) *
                          Matrix4x4::Translate(-centre);
    // Snap to whole shadow texels so the edges do not crawl as the camera moves.
    float texel = 2.0f * half / static_cast<float>(kShadowSize);
    lightView.m[0][3] = std::floor(lightView.m[0][3] / texel) * texel;
    lightView.m[1][3] = std::floor(lightView.m[1][3] / texel) * texel;
    float depthRange = half * 4.0f;
    Matrix4x4 ortho;
    ortho.m[0][0] = 1.0f / half;
    ortho.m[1][1] = 1.0f / half;
    ortho.m[2][2] = 1.0f / depthRange;  // view z in [-range, range] to clip [-1, 1]
    ortho.m[2][3] = 0.0f;
    Matrix4x4 lightViewProj = ortho * lightView;
    shadowAcross = 1.0f / half;
    shadowAlong = 1.0f / depthRange;
    glBindFramebuffer(GL_FRAMEBUFFER, im.shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(im.depth);
    for (const DrawItem& d : im.items) {
      if (!d.castsShadow || d.blend) continue;
      GpuMesh* g = im.meshFor(d, stats_.frames);
      if (g->count == 0) continue;
      Vector3 c = d.model.multiplyPoint3x4(g->centre);
      float r = g->radius * maxAxisScale(d.model);
      // Only what lies near the covered box; big things (the ground) receive but do not cast.
      if (r > half || (c - centre).magnitude() > half * 1.5f + r) continue;
      setMat4(im.depthMvp, lightViewProj * d.model);
      glBindVertexArray(g->vao);
      glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
      ++stats_.shadowCasters;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    Matrix4x4 bias;  // identity: the shader maps clip space to texture space itself
    shadowMat = bias * lightViewProj;
  }

  // Meshes: cull; opaque ones near to far (water after the rest), so hidden pixels fail the depth
  // test before they are shaded; then the sky where nothing opaque stands; then the transparent
  // ones in scene order.
  // Waves go with the clock, not the count of frames drawn: frames are drawn between game frames too.
  const float drawnTime = Time::realtimeSinceStartup() - (1.0f - std::clamp(alpha_, 0.0f, 1.0f)) * Time::fixedDeltaTime();
  const float wavesTime = std::fmod(std::max(drawnTime, 0.0f), 6000.0f);
  im.frameLight = {lightDir, camPos, lightColor, ambient, fogColor, skyTop, fogStart, fogEnd, fogDensity,
                   wavesTime, fogMode, shadowMat,
                   stats_.frames};
  im.litNow = nullptr;
  if (im.ramp.on) {
    glActiveTexture(GL_TEXTURE0 + kRampUnit);
    glBindTexture(GL_TEXTURE_2D, im.ramp.texture);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? im.shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);
  im.order.clear();
  for (std::size_t i = 0; i < im.items.size(); ++i) {
    const DrawItem& d = im.items[i];
    GpuMesh* g = im.meshFor(d, stats_.frames);
    if (g->count == 0) continue;
    Vector3 c = d.model.multiplyPoint3x4(g->centre);
    float r = g->radius * (d.key.model ? maxAxisScale(d.model) : d.maxScale);
    bool outside = false;
    for (const Plane4& p : planes)
      if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) {
        outside = true;
        break;
      }
    float dist = (c - camPos).magnitude();
    // Past the end of the fog everything is fog colour: not worth drawing.
    if (!outside && dist - r > fogCutoff) outside = true;
    if (outside) {
      ++stats_.meshesCulled;
      continue;
    }
    // Only what reaches into the shadow map's box gets the shadow lookup.
    bool shadowed = false;
    if (shadows) {
      Vector3 q = shadowMat.multiplyPoint3x4(c);
      float across = 1.0f + r * shadowAcross;
      shadowed = std::fabs(q.x) < across && std::fabs(q.y) < across && std::fabs(q.z) < 1.0f + r * shadowAlong;
    }
    // Transparent ones keep their scene order, after every opaque one. Water lies under the land
    // and the shores, and a sea that follows the camera has its centre next to it: in distance
    // order it would be shaded all over the screen before the land covers it.
    const int turn = d.blend ? 2 : !d.unlit && d.material && d.material->shader == Material::Shader::Water ? 1 : 0;
    im.order.push_back({d.blend ? 0.0f : dist, static_cast<int>(i), shadowed, turn});
  }
  std::stable_sort(im.order.begin(), im.order.end(), [](const Impl::Drawn& a, const Impl::Drawn& b) {
    return a.turn != b.turn ? a.turn < b.turn : a.dist < b.dist;
  });
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  bool blending = false, skyDone = false;
  int texNow = -1;
  const Cubemap* reflectionNow = nullptr;
  const int r = im.ramp.on ? 1 : 0;
  auto drawSkyNow = [&] {
    skyDone = true;
    glDisable(GL_CULL_FACE);
    // A sky painted on the camera's node takes the place of the gradient.
    const Skybox* skybox = cam->node().getComponent<Skybox>();
    if (skybox && skybox->isActiveAndEnabled() && skybox->material && skybox->material->complete()) {
      drawSky = false;
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glUseProgram(im.skybox[r]);
      im.sendRamp(im.skyboxRamp[r]);
      setMat4(im.skyboxInvViewProj[r], viewProj.inverse());
      glActiveTexture(GL_TEXTURE3);
      glBindTexture(GL_TEXTURE_2D_ARRAY, im.skyFacesTexture(*skybox->material));
      glUniform1i(im.skyboxFaces[r], 3);
      glBindVertexArray(im.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
      glActiveTexture(GL_TEXTURE0);
      glDepthMask(GL_TRUE);
    }
    if (drawSky) {
      const Impl::SkyKey key{fogColor,  skyTop,      lightColor,    lightDir, std::isfinite(rs->sunSize) ? std::clamp(rs->sunSize, 0.0f, 10.0f) : 1.0f,
                             im.ramp.on, im.ramp.image, im.ramp.offset};
      // A sky that holds still from one frame to the next is read from its cube map; one that
      // changes all the time is worked out where it shows.
      const bool settled = key == im.skyLastKey;
      im.skyLastKey = key;
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      if (settled && im.skyCubeFor(key, target, w, h)) {
        glUseProgram(im.skyCubeProg);
        setMat4(im.skyCubeInvViewProj, viewProj.inverse());
        glActiveTexture(GL_TEXTURE0 + kSkyCubeUnit);
        glBindTexture(GL_TEXTURE_CUBE_MAP, im.skyCube);
        glUniform1i(im.skyCubeSampler, kSkyCubeUnit);
        glBindVertexArray(im.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glActiveTexture(GL_TEXTURE0);
      } else {
        glUseProgram(im.sky[r]);
        im.sendRamp(im.skyRamp[r]);
        setMat4(im.skyU[r].invViewProj, viewProj.inverse());
        im.sendSky(im.skyU[r], key);
        glBindVertexArray(im.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
      }
      glDepthMask(GL_TRUE);
    }
    im.litNow = nullptr;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  };
  for (const Impl::Drawn& drawn : im.order) {
    const DrawItem& d = im.items[static_cast<std::size_t>(drawn.index)];
    GpuMesh* g = im.meshFor(d, stats_.frames);
    if (d.blend && !skyDone) drawSkyNow();
    if (d.blend && !blending) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    int shader = d.unlit ? 1 : static_cast<int>(d.material ? d.material->shader : Material::Shader::Lit);
    if (shader == static_cast<int>(Material::Shader::Unlit)) shader = 1;
    else if (shader == static_cast<int>(Material::Shader::Terrain)) shader = 2;
    else if (shader == static_cast<int>(Material::Shader::Water)) shader = 3;
    else shader = 0;
    GLuint tex = 0;
    if (d.image) tex = im.textureFor(d.image, d.image->width, d.image->height, d.image->rgba.data());
    else if (d.texture && !d.texture->rgba.empty()) tex = im.textureFor(d.texture, d.texture->width, d.texture->height, d.texture->rgba.data());
    // Only textured and transparent surfaces can have pixels clear enough to drop.
    if (im.useLit(shader, tex != 0 || d.blend, drawn.shadowed)) {
      texNow = -1;
      glUniform1i(im.litNow->u.hasReflect, reflectionNow ? 1 : 0);
    }
    const Impl::LitUniforms& u = im.litNow->u;
    if (static_cast<int>(tex) != texNow) {
      texNow = static_cast<int>(tex);
      glUniform1i(u.useTex, tex ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    if (d.reflection != reflectionNow) {
      reflectionNow = d.reflection;
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_CUBE_MAP, reflectionNow ? im.cubeTexture(*reflectionNow) : 0);
      glActiveTexture(GL_TEXTURE0);
      glUniform1i(u.hasReflect, reflectionNow ? 1 : 0);
    }
    Matrix4x4 mvp = viewProj * d.model;
    Matrix4x4 inv = d.model.inverse();
    // The normal matrix is the inverse transpose; uploaded transposed, so the inverse as is.
    float nm[9] = {inv.m[0][0], inv.m[1][0], inv.m[2][0], inv.m[0][1], inv.m[1][1], inv.m[2][1], inv.m[0][2], inv.m[1][2], inv.m[2][2]};
    setMat4(u.mvp, mvp);
    setMat4(u.model, d.model);
    glUniformMatrix3fv(u.normalMat, 1, GL_TRUE, nm);
    glUniform4f(u.color, d.color.r, d.color.g, d.color.b, d.color.a);
    bool mirrored = d.key.model ? determinant3x3(d.model) < 0.0f : d.mirrored;
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    if (d.doubleSided) glDisable(GL_CULL_FACE);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    if (d.doubleSided) glEnable(GL_CULL_FACE);
    ++stats_.meshesDrawn;
  }
  if (!skyDone) drawSkyNow();
  glBindTexture(GL_TEXTURE_2D, 0);
  if (reflectionNow) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);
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
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // What is added to the image is left off the ramp: it lies near a straight line, so the added
  // light comes through nearly as it would through the ramp of the sum.
  for (bool additive : {false, true}) {
    im.useFx(additive ? 0 : r, viewProj, camPos);
    im.fxVerts.clear();
    im.batch.lines(scene, camPos, additive, im.fxVerts, alpha_);
    stats_.lineVertices += static_cast<int>(im.fxVerts.size());
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    im.drawFx(im.fxVerts, GL_TRIANGLES, false);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  for (int pass = 0; pass < 2; ++pass) {
    bool additive = pass == 1;
    im.useFx(additive ? 0 : r, viewProj, camPos);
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
  if (im.ramp.on) {
    glActiveTexture(GL_TEXTURE0 + kRampUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  if (!im.effects.empty()) applyEffects(w, h);
}

void Renderer::applyEffects(int w, int h) {
  Impl& im = *impl_;
  // Each effect draws the previous image into the next; the last one draws to the screen.
  RenderImage screen{w, h, 0, 0};
  RenderImage* src = &im.sceneImage;
  std::unique_ptr<RenderImage>* between = im.betweenImages;
  for (std::size_t i = 0; i < im.effects.size(); ++i) {
    bool last = i + 1 == im.effects.size();
    RenderImage* dst = &screen;
    if (!last) {
      auto& b = between[i % 2];
      if (b && (b->width != w || b->height != h)) im.backend.destroyImage(*b), b.reset();
      if (!b) b = im.backend.createImage(w, h);
      dst = b.get();
    }
    im.effects[i]->OnRenderImage(*src, *dst);
    src = dst;
  }
  im.pending = {};  // what lies between effects is not read after the chain
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glUseProgram(0);
  glBindVertexArray(0);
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
