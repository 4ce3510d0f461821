#pragma once
// Materials by name: how a surface is shaded (lit, unlit for effects, terrain colour by height
// and slope, water), its colour, texture and alpha. Built in: "Lit" (the default), "Unlit",
// "Terrain", "Water", "Glass"; any other name is content/materials/NAME.json, e.g.
// {"shader": "Unlit", "color": "#ffd040", "texture": "ring", "alpha": "blend"}.
// A renderer's own colour multiplies the material's.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"

namespace engine {

struct Material {
  enum class Shader { Lit, Unlit, Terrain, Water };
  enum class Alpha { Opaque, Blend };
  std::string name;
  Shader shader = Shader::Lit;
  Color color = Color::white();
  std::string texture;  ///< a texture name as the GUI's textures take it; empty: none
  Alpha alpha = Alpha::Opaque;
  bool castsShadow = true;

  /// The material of that name; the default "Lit" (and one log line) when it cannot be read.
  static std::shared_ptr<const Material> find(std::string_view name);
  /// Parses a material file's text; false with `error` (naming `file`) on a bad one.
  static bool parse(std::string_view text, const std::string& file, Material& out, std::string& error);
  static void resetStatics();
};

}  // namespace engine
