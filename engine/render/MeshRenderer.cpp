/*
 * Describes the renderer's fields, samples its terrain grid and settles which model it draws.
 * terrainHeightAt() blends four terrainHeight() samples. A model given by setModelAsset() takes
 * precedence in modelAsset(); otherwise the name is looked up in ModelCache and the answer, null
 * included, is kept until the name changes.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/render/ModelCache.h"

namespace engine {

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
  c.field("mesh", &MeshRenderer::mesh,
          {{"Cube", static_cast<int>(TMesh::Cube)},
           {"Sphere", static_cast<int>(TMesh::Sphere)},
           {"Cylinder", static_cast<int>(TMesh::Cylinder)},
           {"Cone", static_cast<int>(TMesh::Cone)},
           {"Torus", static_cast<int>(TMesh::Torus)},
           {"Plane", static_cast<int>(TMesh::Plane)},
           {"Capsule", static_cast<int>(TMesh::Capsule)},
           {"Terrain", static_cast<int>(TMesh::Terrain)},
           {"Model", static_cast<int>(TMesh::Model)}});
  c.asset("model", &MeshRenderer::model, AssetType::Model);
  c.field("modelNode", &MeshRenderer::modelNode);
  c.asset("material", &MeshRenderer::material, AssetType::Material);
  c.field("size", &MeshRenderer::size);
  c.field("radius", &MeshRenderer::radius);
  c.field("height", &MeshRenderer::height);
  c.field("tubeRadius", &MeshRenderer::tubeRadius);
  c.field("segments", &MeshRenderer::segments);
  c.field("terrainResolution", &MeshRenderer::terrainResolution);
  c.field("terrainHeights", &MeshRenderer::terrainHeights);
  c.field("color", &MeshRenderer::color);
  c.field("castShadows", &MeshRenderer::castShadows);
}

float MeshRenderer::terrainHeight(int ix, int iz) const {
  if (terrainResolution <= 0 || ix < 0 || iz < 0 || ix >= terrainResolution || iz >= terrainResolution) return 0.0f;
  // Row by row along +Z: with resolution 3, sample (2, 1) is index 1 * 3 + 2 = 5. The data may be
  // shorter than the grid, hence the size check.
  std::size_t i = static_cast<std::size_t>(iz) * static_cast<std::size_t>(terrainResolution) + static_cast<std::size_t>(ix);
  return i < terrainHeights.size() ? terrainHeights[i] * size.y : 0.0f;
}

float MeshRenderer::terrainHeightAt(float x, float z) const {
  if (terrainResolution < 2 || size.x <= 0.0f || size.z <= 0.0f) return 0.0f;
  // Maps -size/2..size/2 to 0..resolution-1: with size.x 10 and resolution 5, x = 2.5 gives 0.75 *
  // 4 = 3.
  float u = (x / size.x + 0.5f) * static_cast<float>(terrainResolution - 1);
  float v = (z / size.z + 0.5f) * static_cast<float>(terrainResolution - 1);
  float last = static_cast<float>(terrainResolution - 1);
  // Put as a negated test so that NaN also fails it and never reaches the conversion to int.
  if (!(u >= 0.0f && v >= 0.0f && u <= last && v <= last)) return 0.0f;
  int i0 = static_cast<int>(std::floor(u)), k0 = static_cast<int>(std::floor(v));
  // On the far edge u equals `last`, so i1 repeats i0 instead of stepping off the grid.
  int i1 = i0 + 1 < terrainResolution ? i0 + 1 : i0, k1 = k0 + 1 < terrainResolution ? k0 + 1 : k0;
  float fu = u - static_cast<float>(i0), fv = v - static_cast<float>(k0);
  // Blends along x on both rows, then along z. primitives::terrain splits a cell into two flat
  // triangles, so between samples its surface can differ a little.
  float a = terrainHeight(i0, k0) + (terrainHeight(i1, k0) - terrainHeight(i0, k0)) * fu;
  float b = terrainHeight(i0, k1) + (terrainHeight(i1, k1) - terrainHeight(i0, k1)) * fu;
  return a + (b - a) * fv;
}

// From here on modelAsset() returns this asset, even a null one, and no longer consults the name.
void MeshRenderer::setModelAsset(std::shared_ptr<const ModelAsset> asset, int node) {
  mesh = TMesh::Model;
  model = AssetRef{};
  modelNode = node;
  modelAsset_ = std::move(asset);
  modelSet_ = true;
}

std::shared_ptr<const ModelAsset> MeshRenderer::modelAsset() const {
  if (modelSet_) return modelAsset_;
  if (model.empty()) return nullptr;
  // The flag tells "not looked up yet" from "looked up and null", so a missing model is not asked
  // for on each call.
  if (!modelLooked_ || modelAssetName_ != model.name) {
    modelAsset_ = ModelCache::find(model.name);
    modelAssetName_ = model.name;
    modelLooked_ = true;
  }
  return modelAsset_;
}

ENGINE_REGISTER_COMPONENT(MeshRenderer)

}  // namespace engine
