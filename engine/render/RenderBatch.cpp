/*
 * Flattens the scene's components into draw lists. collect makes a DrawItem for each enabled mesh
 * renderer, or one for each part of its model, with node, material and part settings already
 * combined; build later makes the geometry for an item's key, so items with equal keys can share
 * one mesh. lines and particles walk the same component list but append finished triangles, with
 * ribbon doing the geometry of a line. Nothing is kept between calls, but items hold raw pointers
 * to renderers, materials and models, which must outlive the list.
 */
#include "engine/render/RenderBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/Texture.h"
#include "engine/render/ModelAsset.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Scene.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/LineRenderer.h"

namespace engine {
void RenderBatch::collect(const Scene& scene, std::vector<DrawItem>& out, float alpha) {
  out.clear();
  for (Component* c : scene.allComponents()) {
    if (!c->isActiveAndEnabled()) continue;
    auto* r = dynamic_cast<MeshRenderer*>(c);
    if (!r) continue;
    DrawItem d;
    d.source = r;
    d.reflection = r->reflection.get();
    std::shared_ptr<const Material> mat = Material::find(r->material.name);
    d.material = mat.get();  // the material cache keeps every material for good
    d.texture = mat->texture.empty() ? nullptr : Texture::find(mat->texture);
    d.color = {r->color.r * mat->color.r, r->color.g * mat->color.g, r->color.b * mat->color.b, r->color.a * mat->color.a};
    d.unlit = mat->shader == Material::Shader::Unlit;
    d.castsShadow = r->castShadows && mat->castsShadow;
    // Only the values that shape this kind of mesh go into the key; the others stay 0. Two cubes
    // that differ only in radius thus have equal keys and share a mesh.
    d.key.shape = static_cast<int>(r->mesh);
    d.key.segments = std::clamp(r->segments, 3, 256);
    switch (r->mesh) {
      case MeshRenderer::TMesh::Cube:
      case MeshRenderer::TMesh::Plane:
        d.key.sx = r->size.x, d.key.sy = r->size.y, d.key.sz = r->size.z;
        // Undoes the value set above, since segments play no part in a box or plane and would
        // split equal ones into separate meshes.
        d.key.segments = 0;
        break;
      case MeshRenderer::TMesh::Sphere: d.key.radius = r->radius; break;
      case MeshRenderer::TMesh::Cylinder:
      case MeshRenderer::TMesh::Cone:
      case MeshRenderer::TMesh::Capsule:
        d.key.radius = r->radius, d.key.height = r->height;
        break;
      case MeshRenderer::TMesh::Torus: d.key.radius = r->radius, d.key.tube = r->tubeRadius; break;
      case MeshRenderer::TMesh::Terrain:
        d.key.sx = r->size.x, d.key.sy = r->size.y, d.key.sz = r->size.z;
        d.key.resolution = r->terrainResolution;
        // Address and length stand for the heights when keys are compared; the height values are
        // not.
        d.key.terrain = r->terrainHeights.data();
        d.key.terrainSize = r->terrainHeights.size();
        d.key.segments = 0;
        break;
      case MeshRenderer::TMesh::Model: d.key.segments = 0; break;
    }
    const Transform& t = r->transform();
    d.model = t.drawMatrix(alpha);
    Vector3 s = t.lossyScale();
    d.maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // Two negative axes cancel out: (-1, -1, 1) only turns the mesh, while (-1, 1, 1) mirrors it.
    d.mirrored = s.x * s.y * s.z < 0.0f;
    // A see-through tint makes even an opaque material blend. The margin below 1 keeps rounding in
    // the product from doing so.
    d.blend = mat->alpha == Material::Alpha::Blend || d.color.a < 0.999f;
    if (r->mesh != MeshRenderer::TMesh::Model) {
      out.push_back(d);
      continue;
    }
    std::shared_ptr<const ModelAsset> model = r->modelAsset();
    // A renderer whose model is not there adds no item.
    if (!model) continue;
    Matrix4x4 nodeWorld = d.model;
    Color tint = d.color;
    for (std::size_t i = 0; i < model->parts.size(); ++i) {
      const ModelPart& part = model->parts[i];
      // A negative modelNode draws the whole model, otherwise only the parts of that one node.
      if (r->modelNode >= 0 && part.node != r->modelNode) continue;
      // maxScale and mirrored are copied too and know nothing of the model's own node matrices, so
      // Renderer works both out from the item's matrix for models.
      DrawItem p = d;
      p.key.model = model.get();  // the cache keeps every model it read
      p.key.part = static_cast<int>(i);
      // For a whole model, the node's matrix inside the model applies first, then the renderer's.
      // With one node chosen, the renderer's own transform takes the place of the node's matrix.
      p.model = r->modelNode >= 0 ? nodeWorld : nodeWorld * model->nodes[static_cast<std::size_t>(part.node)].world;
      if (part.material >= 0) {
        const ModelMaterial& m = model->materials[static_cast<std::size_t>(part.material)];
        p.color = {tint.r * m.baseColor.r, tint.g * m.baseColor.g, tint.b * m.baseColor.b, tint.a * m.baseColor.a};
        if (m.image >= 0) p.image = &model->images[static_cast<std::size_t>(m.image)];
        p.unlit = p.unlit || m.unlit;
        p.doubleSided = m.doubleSided;
        // Tested again because the part's base colour may have lowered the alpha: 1 x 0.5 blends
        // although the renderer's item did not.
        p.blend = p.blend || m.alpha == ModelMaterial::Alpha::Blend || p.color.a < 0.999f;
      }
      out.push_back(p);
    }
  }
}

Mesh RenderBatch::build(const DrawItem& d) const {
  const MeshKey& k = d.key;
  // Model items are answered from the asset, as a copy of the part's mesh, before the shape is
  // looked at.
  if (k.model) return k.model->parts[static_cast<std::size_t>(k.part)].mesh;
  switch (static_cast<MeshRenderer::TMesh>(k.shape)) {
    case MeshRenderer::TMesh::Cube: return primitives::cube({k.sx, k.sy, k.sz});
    case MeshRenderer::TMesh::Sphere: return primitives::sphere(k.radius, k.segments);
    case MeshRenderer::TMesh::Cylinder: return primitives::cylinder(k.radius, k.height, k.segments);
    case MeshRenderer::TMesh::Cone: return primitives::cone(k.radius, k.height, k.segments);
    case MeshRenderer::TMesh::Torus: return primitives::torus(k.radius, k.tube, k.segments);
    case MeshRenderer::TMesh::Plane: return primitives::plane({k.sx, k.sy, k.sz});
    case MeshRenderer::TMesh::Capsule: return primitives::capsule(k.radius, k.height, k.segments);
    case MeshRenderer::TMesh::Terrain:
      // The heights come from the renderer, as the key has only their address; an item without a
      // source gets an empty list.
      if (d.source) return primitives::terrain({k.sx, k.sy, k.sz}, k.resolution, d.source->terrainHeights);
      return primitives::terrain({k.sx, k.sy, k.sz}, k.resolution, {});
    case MeshRenderer::TMesh::Model: break;
  }
  // A model shape without a model gives an empty mesh, which Renderer skips for its index count of
  // 0.
  return {};
}

// Appends six vertices for each pair of neighbouring points, so 3 points add 12. out is not
// cleared, which lets lines gather many ribbons in one list.
void RenderBatch::ribbon(const std::vector<Vector3>& pts, const std::vector<float>& widths, const std::vector<Color>& colors,
                         const Vector3& eye, std::vector<FxVertex>& out) {
  if (pts.size() < 2) return;
  auto widthAt = [&](std::size_t i) {
    float w = widths.empty() ? 0.1f : widths[std::min(i, widths.size() - 1)];
    // A width that is not finite becomes 0 and closes the ribbon at that point instead of spoiling
    // its vertices.
    return std::isfinite(w) ? w : 0.0f;
  };
  auto colorAt = [&](std::size_t i) { return colors.empty() ? Color::white() : colors[std::min(i, colors.size() - 1)]; };
  std::vector<Vector3> left(pts.size()), right(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Vector3 dir = (i + 1 < pts.size() ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1]);
    // An inner point takes the direction between its two neighbours, so both segments meeting
    // there share one pair of corners and no gap opens. For (0,0,0), (1,0,0), (1,1,0) the middle
    // one is (1,1,0).
    if (i > 0 && i + 1 < pts.size()) dir = pts[i + 1] - pts[i - 1];
    // Perpendicular to both the line and the view towards the eye, so the flat side faces the
    // camera.
    Vector3 side = Vector3::Cross(dir, eye - pts[i]).normalized();
    float hw = widthAt(i) * 0.5f;
    left[i] = pts[i] - side * hw;
    right[i] = pts[i] + side * hw;
  }
  auto vert = [&](const Vector3& p, const Color& c, float u, float v) { out.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v}); };
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Color a = colorAt(i), b = colorAt(i + 1);
    // Two triangles sharing the diagonal from left[i] to right[i + 1]. v runs from 0 to 1 over
    // each segment, not over the whole line.
    vert(left[i], a, 0, 0);
    vert(right[i], a, 1, 0);
    vert(right[i + 1], b, 1, 1);
    vert(left[i], a, 0, 0);
    vert(right[i + 1], b, 1, 1);
    vert(left[i + 1], b, 0, 1);
  }
}


bool RenderBatch::isAdditiveShader(std::string_view shader) { return shader.find("Additive") != std::string_view::npos; }

int RenderBatch::lines(const Scene& scene, const Vector3& eye, bool additive, std::vector<FxVertex>& out, float alpha) {
  int n = 0;
  std::vector<Vector3> pts;
  std::vector<float> widths;
  std::vector<Color> colors;
  for (Component* c : scene.allComponents()) {
    if (!c->isActiveAndEnabled()) continue;
    auto* l = dynamic_cast<LineRenderer*>(c);
    // At least two points are needed, which also keeps count - 1 below from being 0.
    if (!l || l->points.size() < 2 || isAdditiveShader(l->material.shader) != additive) continue;
    std::size_t count = l->points.size();
    pts.resize(count);
    widths.resize(count);
    colors.resize(count);
    const Transform& t = l->transform();
    const Color& tint = l->material.color;
    const Matrix4x4 drawn = t.drawMatrix(alpha);
    // A world-space line (a force on a wing, a smoke trail) was set at the node's place of now:
    // it is moved back with the node to where the node is drawn. Moved, not turned: a long trail
    // turned about its aircraft would swing at its far end.
    const Vector3 carry = l->useWorldSpace && alpha < 1.0f ? drawn.getColumn3(3) - t.position() : Vector3{};
    for (std::size_t i = 0; i < count; ++i) {
      // Runs from 0 at the first point to 1 at the last, by index and not by length. With 5 points
      // and widths from 1 to 0, the second has k = 0.25 and width 0.75.
      float k = static_cast<float>(i) / static_cast<float>(count - 1);
      pts[i] = l->useWorldSpace ? l->points[i] + carry : drawn.multiplyPoint3x4(l->points[i]);
      widths[i] = l->startWidth + (l->endWidth - l->startWidth) * k;
      Color col = Color::Lerp(l->startColor, l->endColor, k);
      colors[i] = {col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a};
    }
    ribbon(pts, widths, colors, eye, out);
    ++n;
  }
  return n;
}

// right and up must be unit vectors, or the billboards change size. Returns particles, not
// vertices, and appends to out.
int RenderBatch::particles(const Scene& scene, const Vector3& right, const Vector3& up, bool additive, std::vector<FxVertex>& out) {
  int n = 0;
  for (Component* c : scene.allComponents()) {
    if (!c->isActiveAndEnabled()) continue;
    auto* e = dynamic_cast<ParticleEmitter*>(c);
    if (!e || e->additive() != additive) continue;
    for (const ParticleEmitter::Particle& p : e->particles()) {
      Color col = e->colorOf(p);
      // Particles too clear to see are neither drawn nor counted.
      if (col.a <= 0.003f) continue;
      float h = e->sizeOf(p) * 0.5f;
      Vector3 rx = right * h, uy = up * h;
      Vector3 q[4] = {p.position - rx - uy, p.position + rx - uy, p.position + rx + uy, p.position - rx + uy};
      float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      // The corners go out as triangles 0-1-2 and 0-2-3, repeated in full because these vertices
      // are drawn without an index buffer.
      for (int k : {0, 1, 2, 0, 2, 3}) out.push_back({q[k].x, q[k].y, q[k].z, col.r, col.g, col.b, col.a, uv[k][0], uv[k][1]});
      ++n;
    }
  }
  return n;
}

}  // namespace engine
