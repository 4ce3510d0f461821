#pragma once
// A scene or prefab file read and checked, ready to build: plain data that touches no scene, so
// it can be made off the main thread. Nodes are in depth-first order, parents before children.
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/ClassInfo.h"

namespace engine {

struct PreparedValue {
  float f = 0.0f;
  int i = 0;  ///< Int, Enum (the value), Bool (0/1)
  std::string s;  ///< String, Asset
  Vector3 v;
  Color c;
  int node = -1;       ///< NodeRef and ComponentRef: index into PreparedScene::nodes; -1 null
  int component = -1;  ///< ComponentRef: index into that node's components
};

struct PreparedField {
  const FieldInfo* field = nullptr;
  PreparedValue value;                  ///< a single value
  std::vector<PreparedValue> elements;  ///< an Array's elements
};

struct PreparedComponent {
  const ClassInfo* cls = nullptr;
  bool enabled = true;
  std::vector<PreparedField> fields;
};

struct PreparedNode {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vector3 position;
  Vector3 rotation;  ///< Euler degrees
  Vector3 scale{1.0f, 1.0f, 1.0f};
  int parent = -1;
  std::vector<PreparedComponent> components;
};

struct PreparedScene {
  std::string file;   ///< as messages show it
  std::string error;  ///< the one error of the file; nothing is built when set
  std::vector<PreparedNode> nodes;
  bool ok() const { return error.empty(); }
};

}  // namespace engine
