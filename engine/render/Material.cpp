/*
 * Turns a material name into a shared, read-only Material: the cache is asked first, then the
 * built-in names, then a JSON file in the content folder. Whatever comes out is stored under the
 * requested name, so a file is read, or its failure logged, once until resetStatics() empties the
 * cache. The mutex is held through the file read as well, so two threads asking for the same new
 * name cannot both load it.
 */
#include "engine/render/Material.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

std::mutex gMutex;
// The transparent std::less<> lets find() search with a string_view without building a
// std::string.
std::map<std::string, std::shared_ptr<const Material>, std::less<>> gCache;

// Sets only what differs from the struct's defaults, so `m` has to arrive freshly constructed. The
// name is written even when the answer is false.
bool builtIn(std::string_view name, Material& m) {
  m.name = std::string(name);
  if (name == "Lit") return true;
  if (name == "Unlit") {
    m.shader = Material::Shader::Unlit;
    m.castsShadow = false;
    return true;
  }
  if (name == "Terrain") {
    m.shader = Material::Shader::Terrain;
    m.castsShadow = false;
    return true;
  }
  if (name == "Water") {
    m.shader = Material::Shader::Water;
    m.castsShadow = false;
    return true;
  }
  if (name == "Glass") {
    m.color = {0.55f, 0.75f, 0.9f, 0.55f};
    m.alpha = Material::Alpha::Blend;
    m.castsShadow = false;
    return true;
  }
  return false;
}

bool parseColor(const nlohmann::json& j, Color& c) {
  if (j.is_string()) return Color::fromHex(j.get<std::string>(), c);
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so [0.2, 0.4, 0.6] gives (0.2, 0.4, 0.6, 1). Components are not clamped.
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      f[i] = j[i].get<float>();
    }
    c = {f[0], f[1], f[2], f[3]};
    return true;
  }
  return false;
}

}  // namespace

bool Material::parse(std::string_view text, const std::string& file, Material& out, std::string& error) {
  // With exceptions turned off, bad text comes back as a discarded value, which the next check
  // catches.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return false;
  }
  // Keys are applied as they come, so a failure midway leaves `out` partly filled; find() then
  // replaces it with a default Material.
  for (auto& [key, v] : j.items()) {
    std::string at = file + ": /" + key + ": ";
    if (key == "shader") {
      // A value that is not a string becomes "", which matches no shader and ends in the error
      // branch.
      std::string s = v.is_string() ? v.get<std::string>() : "";
      if (s == "Lit") out.shader = Shader::Lit;
      else if (s == "Unlit") out.shader = Shader::Unlit;
      else if (s == "Terrain") out.shader = Shader::Terrain;
      else if (s == "Water") out.shader = Shader::Water;
      else {
        error = at + "the shader is one of Lit, Unlit, Terrain, Water";
        return false;
      }
    } else if (key == "color") {
      if (!parseColor(v, out.color)) {
        error = at + "a colour is \"#rrggbb(aa)\" or [r, g, b(, a)]";
        return false;
      }
    } else if (key == "texture") {
      if (!v.is_string() || !ContentFolder::isPlainName(v.get<std::string>())) {
        error = at + "a texture is a plain name";
        return false;
      }
      out.texture = v.get<std::string>();
    } else if (key == "alpha") {
      std::string s = v.is_string() ? v.get<std::string>() : "";
      if (s == "opaque") out.alpha = Alpha::Opaque;
      else if (s == "blend") out.alpha = Alpha::Blend;
      else {
        error = at + "alpha is \"opaque\" or \"blend\"";
        return false;
      }
    } else if (key == "castsShadow") {
      if (!v.is_boolean()) {
        error = at + "expected true or false";
        return false;
      }
      out.castsShadow = v.get<bool>();
    } else {
      error = at + "unknown key (shader, color, texture, alpha, castsShadow)";
      return false;
    }
  }
  // Decided after the loop because it needs both keys, whatever their order: "Unlit" alone casts
  // no shadow, while "Unlit" with "castsShadow": true does.
  if (out.shader != Shader::Lit && !j.contains("castsShadow")) out.castsShadow = false;
  return true;
}

std::shared_ptr<const Material> Material::find(std::string_view name) {
  if (name.empty()) name = "Lit";
  std::lock_guard lock(gMutex);
  if (auto it = gCache.find(name); it != gCache.end()) return it->second;
  auto m = std::make_shared<Material>();
  if (!builtIn(name, *m)) {
    std::string error;
    std::filesystem::path file;
    std::string rel = "materials/" + std::string(name) + ".json";
    bool ok = !ContentFolder::current().empty() && ContentFolder::resolve(ContentFolder::current(), rel, file, error);
    std::ifstream in;
    if (ok) in.open(file);
    if (!ok || !in) {
      // A message already set by resolve() is kept, being more specific than this one.
      if (error.empty()) error = rel + ": no such material";
      ok = false;
    } else {
      std::stringstream ss;
      ss << in.rdbuf();
      ok = parse(ss.str(), rel, *m, error);
    }
    if (!ok) {
      Log::warning("render: " + error + "; drawn with \"Lit\"");
      *m = Material{};
    }
    // The fallback above wiped the name too; the material keeps the name that was asked for, not
    // "Lit".
    m->name = std::string(name);
  }
  return gCache.emplace(std::string(name), std::move(m)).first->second;
}

void Material::resetStatics() {
  std::lock_guard lock(gMutex);
  // Materials already handed out live on through their shared_ptr.
  gCache.clear();
}

}  // namespace engine
