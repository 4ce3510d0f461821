#pragma once
// A 3D model as the glTF loader reads it: the node tree, the triangle parts hanging on the nodes,
// their materials and the decoded images. Data only, with no GL in it, so tools and tests read
// models without a window. Everything is in the
// engine's left-handed frame already: glTF's +X (the model's left) is mirrored to −X, so a model
// still faces +Z with +Y up, and triangles wind clockwise seen from outside.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace engine {

struct ModelImage {
  std::string name;  ///< the image's name, else its file name, else "image N"
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  ///< top row first
};

struct ModelMaterial {
  enum class Alpha { Opaque, Mask, Blend };
  std::string name;
  Color baseColor = Color::white();
  int image = -1;  ///< base-colour texture, index into images; -1 none
  Alpha alpha = Alpha::Opaque;
  float alphaCutoff = 0.5f;
  bool doubleSided = false;
  bool unlit = false;  ///< KHR_materials_unlit
};

struct ModelPart {
  Mesh mesh;          ///< in its node's local space
  int material = -1;  ///< index into materials; -1 the default white
  int node = -1;      ///< index into nodes
};

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  Vector3 position;                            ///< local, as the node's transform would hold it
  Quaternion rotation = Quaternion::identity();
  Vector3 scale{1.0f, 1.0f, 1.0f};
  Matrix4x4 local;  ///< parent space from this node's space
  Matrix4x4 world;  ///< model space from this node's space
  std::vector<int> parts;
  /// The node's extras (Blender's custom properties) as the file wrote them, JSON text with the
  /// keys in their order; empty when it has none.
  std::string extras;
};

struct ModelAsset {
  std::string source;  ///< the file as messages name it
  std::vector<ModelNode> nodes;  ///< parents before children
  std::vector<int> roots;
  std::vector<ModelPart> parts;
  std::vector<ModelMaterial> materials;
  std::vector<ModelImage> images;
  std::vector<std::string> warnings;  ///< things dropped on the way (a missing texture ...)
  /// Box around every part in model space.
  Vector3 boundsMin, boundsMax;

  int findNode(const std::string& name) const;
};

}  // namespace engine
