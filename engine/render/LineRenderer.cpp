/*
 * Keeps a line's points within bounds and picks its material from lists of shaders and material
 * resources shared by all lines. Both lookups ignore case and return pointers into those lists;
 * the setters copy what they find into the line, so later changes to the lists do not reach it.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {
struct LineResources {
  std::vector<std::string> shaders;
  std::vector<LineMaterial> materials;
};

const std::vector<std::string>& builtinShaders() {
  static const std::vector<std::string> s = {"Default-Line", "Particles/Additive", "Particles/Alpha Blended",
                                             "Unlit/Color", "Unlit/Texture", "Standard", "Sprites/Default"};
  return s;
}

// Built on first call, so other static initialisers can already add shaders or materials.
LineResources& resources() {
  static LineResources r{builtinShaders(), {}};
  return r;
}

// Shader and material names match without regard to case: names that reach here from node-name
// labels have been lower-cased.
bool sameName(std::string_view a, std::string_view b) {
  // The size test must come first, because this form of std::equal reads as many characters from
  // `b` as `a` has. The casts matter because std::tolower is undefined for negative char values
  // other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The pointer lasts only until the shader list grows or is reset.
const std::string* findShader(std::string_view shaderName) {
  if (shaderName.empty()) return nullptr;
  for (const std::string& s : resources().shaders)
    if (sameName(s, shaderName)) return &s;
  return nullptr;
}
}  // namespace

void LineRenderer::describe(ClassBuilder<LineRenderer>& c) {
  c.field("points", &LineRenderer::points);
  c.field("useWorldSpace", &LineRenderer::useWorldSpace);
  c.field("startWidth", &LineRenderer::startWidth);
  c.field("endWidth", &LineRenderer::endWidth);
  c.field("startColor", &LineRenderer::startColor);
  c.field("endColor", &LineRenderer::endColor);
}

// A negative count empties the line. Shrinking drops points from the end, and growing keeps the
// existing ones.
void LineRenderer::setPositionCount(int count) {
  points.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void LineRenderer::setPosition(int index, const Vector3& p) {
  if (index >= 0 && index < positionCount()) points[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::getPosition(int index) const {
  return index >= 0 && index < positionCount() ? points[static_cast<std::size_t>(index)] : Vector3{};
}

// Replaces the whole material, so a texture scale set earlier returns to 1, 1; call
// setTextureScale() afterwards.
bool LineRenderer::setMaterialFromShader(std::string_view shaderName) {
  const std::string* s = findShader(shaderName);
  if (!s) return false;
  material = LineMaterial{"", *s, {1.0f, 1.0f}, Color::white()};
  return true;
}

bool LineRenderer::setMaterialFromResource(std::string_view materialName) {
  const LineMaterial* m = findMaterial(materialName);
  if (!m) return false;
  material = *m;
  return true;
}

bool LineRenderer::shaderExists(std::string_view shaderName) { return findShader(shaderName) != nullptr; }

void LineRenderer::addShader(std::string shaderName) {
  if (!shaderExists(shaderName)) resources().shaders.push_back(std::move(shaderName));
}

// Do not hold the pointer across addMaterial() or resetResources(), which can move or drop the
// entry.
const LineMaterial* LineRenderer::findMaterial(std::string_view materialName) {
  if (materialName.empty()) return nullptr;
  for (const LineMaterial& m : resources().materials)
    if (sameName(m.name, materialName)) return &m;
  return nullptr;
}

void LineRenderer::addMaterial(LineMaterial m) {
  for (LineMaterial& old : resources().materials)
    if (old.name == m.name) {
      // Replacing in place keeps the entry's position in the search order.
      old = std::move(m);
      return;
    }
  resources().materials.push_back(std::move(m));
}

void LineRenderer::resetResources() { resources() = LineResources{builtinShaders(), {}}; }

ENGINE_REGISTER_COMPONENT(LineRenderer)

}  // namespace engine
