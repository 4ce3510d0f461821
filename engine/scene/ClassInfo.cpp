/*
 * Keeps the table of component classes by name and searches their descriptions.
 * ComponentRegistry::add creates an entry holding just the name, which define then fills in. Field
 * and method searches climb the base chain, so a class also answers for what its bases describe.
 */
#include "engine/scene/ClassInfo.h"

#include <map>

#include "engine/log/Log.h"

namespace engine {
namespace {
// Built on first use, because classes register from static initialisers in other source files,
// whose order is not fixed.
std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>>& registry() {
  static std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> r;
  return r;
}
}  // namespace

const char* fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Float: return "number";
    case FieldKind::Int: return "integer";
    case FieldKind::Bool: return "boolean";
    case FieldKind::String: return "text";
    case FieldKind::Vector3: return "vector";
    case FieldKind::Color: return "colour";
    case FieldKind::Enum: return "enumeration";
    case FieldKind::NodeRef: return "node reference";
    case FieldKind::ComponentRef: return "component reference";
    case FieldKind::Asset: return "asset reference";
    case FieldKind::Array: return "array";
  }
  return "?";
}

const FieldInfo* ClassInfo::findField(std::string_view field) const {
  // The class's own fields come first, so a redeclared name hides the inherited one.
  for (const ClassInfo* c = this; c; c = c->base)
    for (const FieldInfo& f : c->fields)
      if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* ClassInfo::findMethod(std::string_view method) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const MethodInfo& m : c->methods)
      if (m.name == method) return &m;
  return nullptr;
}

const ClassInfo* ComponentRegistry::find(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second.get();
}

std::vector<const ClassInfo*> ComponentRegistry::all() {
  std::vector<const ClassInfo*> out;
  // The map's order makes the list sorted by name.
  for (auto& [name, info] : registry()) out.push_back(info.get());
  return out;
}

ClassInfo& ComponentRegistry::add(std::string name) {
  auto& r = registry();
  auto it = r.find(name);
  if (it != r.end()) {
    Log::error("component class registered twice: " + name);
    return *it->second;
  }
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  // Taken before the move below, which leaves info null.
  ClassInfo& ref = *info;
  r.emplace(std::move(name), std::move(info));
  return ref;
}

}  // namespace engine
