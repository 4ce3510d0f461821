#pragma once
// A polyline drawn through points: widths and colours from its start to its end, a material
// chosen by shader name or by material resource name, and a texture scale. Data only; the
// renderer reads it, and Component::enabled switches the drawing on and off.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

/// What a line is drawn with: a shader and its main texture's scale.
struct LineMaterial {
  std::string name;    ///< the material resource's name; empty for one made from a shader
  std::string shader;  ///< shader name, e.g. "Particles/Additive"
  Vector2 mainTextureScale{1.0f, 1.0f};
  Color color = Color::white();
  bool operator==(const LineMaterial&) const = default;
};

class LineRenderer : public Component {
  ENGINE_COMPONENT(LineRenderer)
 public:
  /// World-space points (local to the node when useWorldSpace is off).
  std::vector<Vector3> points;
  bool useWorldSpace = true;
  float startWidth = 1.0f;  ///< m
  float endWidth = 1.0f;    ///< m
  Color startColor = Color::white();
  Color endColor = Color::white();
  LineMaterial material{"", "Default-Line", {1.0f, 1.0f}, Color::white()};

  static void describe(ClassBuilder<LineRenderer>& c);

  /// Allocates only when the count grows past what the line held before.
  void setPositionCount(int count);
  int positionCount() const { return static_cast<int>(points.size()); }
  /// Out-of-range indices are ignored.
  void setPosition(int index, const Vector3& p);
  Vector3 getPosition(int index) const;
  void setWidth(float start, float end) { startWidth = start; endWidth = end; }
  void setColors(const Color& start, const Color& end) { startColor = start; endColor = end; }

  /// A new material drawn with shader `shaderName`; false (line unchanged) for an unknown shader.
  bool setMaterialFromShader(std::string_view shaderName);
  /// The material resource `materialName`; false (line unchanged) when none has that name.
  bool setMaterialFromResource(std::string_view materialName);
  void setTextureScale(const Vector2& scale) { material.mainTextureScale = scale; }

  // The shaders the renderer knows and the material resources of the build, by name (any case).
  static bool shaderExists(std::string_view shaderName);
  static void addShader(std::string shaderName);
  static const LineMaterial* findMaterial(std::string_view materialName);
  static void addMaterial(LineMaterial material);
  /// Back to the built-in shaders and no material resources; for tests.
  static void resetResources();

  /// Whether a renderer draws lines (a window's renderer is up): without one, whoever updates
  /// lines only to be seen may skip the work.
  static bool drawn() { return drawn_; }
  static void setDrawn(bool drawn) { drawn_ = drawn; }

 private:
  static inline bool drawn_ = false;
};

}  // namespace engine
