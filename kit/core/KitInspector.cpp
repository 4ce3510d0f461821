/*
 * Assembles an aircraft under a trace and reports as JSON what came of it: the part lists with
 * their non-default fields, the body box, the mass data, the log lines and the name tokens that
 * were not read. inspectFile loads a file into a scene of its own, finds the aircraft's root and
 * calls inspect; printText turns the report into text. While it assembles, inspect replaces
 * GAircraft's static trace and singleton, so no other assembly may run at the same time. The
 * helpers find non-default fields mostly by comparing a part with a default-built probe.
 */
#include "kit/core/KitInspector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "engine/content/ContentFolder.h"
#include "engine/content/SceneFiles.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {
using json = nlohmann::ordered_json;

// A float as its shortest text reads back, so 0.3 prints as 0.3 and not as the double nearest it.
double num(float v) { return std::isfinite(v) ? std::strtod(GAircraft::floatText(v).c_str(), nullptr) : 0.0; }
// Components pass through num, so a NaN or infinity is reported as 0.
json vec(const engine::Vector3& v) { return json::array({num(v.x), num(v.y), num(v.z)}); }
json colour(const engine::Color& c) { return json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

// `p` must point at a value of exactly the kind `v` names, since the casts check nothing. Kinds
// without a case here are reported as null.
json valueOf(const engine::ValueInfo& v, const void* p) {
  switch (v.kind) {
    case engine::FieldKind::Float: return num(*static_cast<const float*>(p));
    case engine::FieldKind::Int: return *static_cast<const int*>(p);
    case engine::FieldKind::Bool: return *static_cast<const bool*>(p);
    case engine::FieldKind::String: return *static_cast<const std::string*>(p);
    case engine::FieldKind::Vector3: return vec(*static_cast<const engine::Vector3*>(p));
    case engine::FieldKind::Color: return colour(*static_cast<const engine::Color*>(p));
    case engine::FieldKind::Enum: {
      int x = v.enumGet(p);
      for (const auto& [name, value] : v.enumNames)
        if (value == x) return name;
      // A value without a listed name is shown as its number.
      return x;
    }
    default: return nullptr;
  }
}

// Fields the walk itself writes, not the labels: shown apart or not at all.
bool walkManaged(const std::string& name) {
  // rfind from position 0 can match only at the start, so cachedXScale is caught and a name with
  // "cached" further in is not.
  return name == "lastPosition" || name == "lineRenderer" || name.rfind("cached", 0) == 0 || name == "surfaceId_int";
}

// The fields of `value` (a Fields subobject of a component or a descriptor) that differ from a
// fresh component's, through the component's own field table.
template <class Fields, class Comp>
json fieldsSet(const Fields& value) {
  // Built once for each pair of template arguments and then only read; it supplies both the
  // defaults and the layout.
  static const Comp probe;
  // The conversion to the base gives the address of the Fields part inside the probe, which may
  // differ from the probe's own address.
  const Fields& defaults = probe;
  const char* base = reinterpret_cast<const char*>(&defaults);
  json out = json::object();
  for (const engine::FieldInfo& f : Comp::staticClass().fields) {
    if (walkManaged(f.name) || f.kind() == engine::FieldKind::Array) continue;
    const char* addr = static_cast<const char*>(f.addressOf(probe));
    // A field's distance from the start of Fields is the same in any Fields object. That lets the
    // component's table read a descriptor that is not a component itself.
    std::ptrdiff_t off = addr - base;
    // The table also lists fields that lie outside Fields, in the component itself or another
    // base. A descriptor need not have those bytes, so reading them through `value` would leave
    // the object.
    if (off < 0 || off >= static_cast<std::ptrdiff_t>(sizeof(Fields))) continue;
    const void* mine = reinterpret_cast<const char*>(&value) + off;
    if (f.value.equal(mine, addr)) continue;
    out[f.name] = valueOf(f.value, mine);
  }
  return out;
}

// Component fields through the component's table, compared with a fresh instance.
template <class Comp>
json componentFieldsSet(const Comp& c) {
  static const Comp probe;
  json out = json::object();
  for (const engine::FieldInfo& f : Comp::staticClass().fields) {
    if (walkManaged(f.name) || f.kind() == engine::FieldKind::Array) continue;
    // No offset is needed here: `c` is a whole Comp, so the table can address its fields directly.
    const void* mine = f.addressOf(c);
    if (f.value.equal(mine, f.addressOf(probe))) continue;
    out[f.name] = valueOf(f.value, mine);
  }
  return out;
}

// Compared by hand and not through a field table, so a field added to the descriptor shows in the
// report only once it gets a line here.
json trailFieldsSet(const LabeledSurfaceTrailDesc& d) {
  static const LabeledSurfaceTrailDesc probe;
  json out = json::object();
  if (d.mode != probe.mode) out["mode"] = GTrail::fromTTrailMode(d.mode);
  if (d.surfaceId != probe.surfaceId) out["surfaceId"] = d.surfaceId;
  if (d.startWidth != probe.startWidth) out["startWidth"] = num(d.startWidth);
  if (d.endWidth != probe.endWidth) out["endWidth"] = num(d.endWidth);
  if (d.materialName != probe.materialName) out["materialName"] = d.materialName;
  return out;
}

json miscFields(const LabeledSurfaceMiscDesc& d) {
  json out = json::object();
  if (d.lospeed) out["lospeed"] = true;
  if (d.hispeed) out["hispeed"] = true;
  if (d.cameraPosition) {
    out["cameraPosition"] = true;
    // Written even when false, but only beside cameraPosition.
    out["cameraCanRotate"] = d.cameraCanRotate;
  }
  if (!d.pivotId.empty()) out["pivotId"] = d.pivotId;
  // 360 is the one value left out of the report. It is written here and not read from a probe, so
  // it has to be kept in step with the descriptor's default by hand.
  if (d.rpmThreshold != 360.0f) out["rpmThreshold"] = num(d.rpmThreshold);
  return out;
}

// A listed part can lose its node; the null reference then still gives a readable path.
std::string pathOf(const engine::Node* n) { return n ? n->path() : std::string("(destroyed)"); }

json part(const engine::Node* n, json fields) {
  return json{{"path", pathOf(n)}, {"fields", std::move(fields)}};
}

json surfacePart(const engine::Node* n, const GSurfaceFields& s, json fields) {
  json j = part(n, std::move(fields));
  // The size comes from the cached scales, which walkManaged keeps out of the fields.
  j["size"] = vec({s.cachedXScale, s.cachedYScale, s.cachedZScale});
  return j;
}

// Walks the subtree and collects tokens the assembly did not read. A token is known by its node
// and its start in the name, so a label written twice in one name is judged at each place. Names
// must not change between the assembly and this walk, or the positions no longer match.
void unreadTokens(const engine::Node& n, const AssemblyTrace& trace, json& out) {
  for (const NameToken& t : labelLikeTokens(n.name()))
    if (!trace.wasRead(&n, t.start))
      out.push_back({{"path", n.path()}, {"token", t.text}, {"kind", t.parameter ? "parameter" : "label"}});
  for (const auto& c : n.children()) unreadTokens(*c, trace, out);
}

// Narrowing each number back to float lets floatText give the same short text that num started
// from.
std::string vecText(const json& v) {
  std::string s = "(";
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + GAircraft::floatText(v[i].get<float>());
  return s + ")";
}
}  // namespace

// Changes the node it is given: a missing Rigidbody or GAircraft is added and stays there, and the
// aircraft is restarted. The report names what was added.
json KitInspector::inspect(engine::Node& root) {
  json report;
  report["aircraft"] = root.path();
  json added = json::array();
  if (!root.getComponent<engine::Rigidbody>()) {
    root.addComponent<engine::Rigidbody>();
    added.push_back("Rigidbody");
  }
  GAircraft* g = root.getComponent<GAircraft>();
  if (!g) {
    g = root.addComponent<GAircraft>();
    added.push_back("GAircraft");
  }
  report["added"] = added;

  AssemblyTrace trace;
  // Both statics are saved so that an inspection leaves them as it found them.
  AssemblyTrace* previousTrace = GAircraft::assemblyTrace;
  engine::Ref<GAircraft> previousSingleton = GAircraft::singleton;
  GAircraft::assemblyTrace = &trace;
  GAircraft::singleton.reset();  // this aircraft's own switch decides what its assembly logs
  // Taken before Restart, so the difference afterwards is the number of lines this assembly
  // logged.
  const std::size_t countBefore = engine::Log::count();
  // The assembly lines are what the inspector is for, whatever the file's own switch says.
  const bool debugNodes = g->globalDebugNodes;
  g->globalDebugNodes = true;
  // The assembly runs here, with the trace, the cleared singleton and the forced debug switch all
  // in place.
  g->Restart();
  g->globalDebugNodes = debugNodes;
  // The trace is a local object, so the static pointer must not keep its address after this
  // function returns.
  GAircraft::assemblyTrace = previousTrace;
  GAircraft::singleton = previousSingleton;
  report["assembled"] = g->assembled();

  // The log keeps a bounded tail in memory: take this assembly's lines from its end.
  json log = json::array();
  const auto& lines = engine::Log::lines();
  // If 500 lines were logged and the tail holds 200, `written` is 200: those 200 are reported, and
  // logLinesDropped is 300.
  const std::size_t written = std::min(engine::Log::count() - countBefore, lines.size());
  for (std::size_t i = lines.size() - written; i < lines.size(); ++i) log.push_back(lines[i].text);
  if (written < engine::Log::count() - countBefore) report["logLinesDropped"] = engine::Log::count() - countBefore - written;
  report["log"] = log;

  json lists = json::object();
  // `count` is the aircraft's own count. It can exceed the number of parts, because the component
  // lists skip references that have become null.
  auto list = [&](const char* name, int count, json parts) {
    lists[name] = json{{"count", count}, {"parts", std::move(parts)}};
  };
  {
    json p = json::array();
    for (int i = 0; i < g->surfaces_count; ++i)
      if (GSurface* s = g->surfaces[static_cast<std::size_t>(i)].get())
        p.push_back(surfacePart(&s->node(), *s, componentFieldsSet(*s)));
    list("surfaces", g->surfaces_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->labeled_surfaces_count; ++i) {
      // A descriptor is held by value, so it is listed even when its node is gone; the path then
      // reads "(destroyed)".
      const LabeledSurfaceDesc& d = g->labeled_surfaces[static_cast<std::size_t>(i)];
      p.push_back(surfacePart(d.gameObject.get(), d, fieldsSet<GSurfaceFields, GSurface>(d)));
    }
    list("labeled_surfaces", g->labeled_surfaces_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->surfacepivots_count; ++i)
      if (GPivot* s = g->surfacepivots[static_cast<std::size_t>(i)].get()) p.push_back(part(&s->node(), componentFieldsSet(*s)));
    list("surfacepivots", g->surfacepivots_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->labeled_surfacepivots_count; ++i) {
      const LabeledSurfacePivotDesc& d = g->labeled_surfacepivots[static_cast<std::size_t>(i)];
      p.push_back(part(d.gameObject.get(), fieldsSet<GPivotFields, GPivot>(d)));
    }
    list("labeled_surfacepivots", g->labeled_surfacepivots_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->labeled_surfacemisc_count; ++i) {
      const LabeledSurfaceMiscDesc& d = g->labeled_surfacemisc[static_cast<std::size_t>(i)];
      p.push_back(part(d.gameObject.get(), miscFields(d)));
    }
    list("labeled_surfacemisc", g->labeled_surfacemisc_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->surfacedrives_count; ++i)
      if (GDrive* s = g->surfacedrives[static_cast<std::size_t>(i)].get()) p.push_back(part(&s->node(), componentFieldsSet(*s)));
    list("surfacedrives", g->surfacedrives_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->labeled_surfacedrives_count; ++i) {
      const LabeledSurfaceDriveDesc& d = g->labeled_surfacedrives[static_cast<std::size_t>(i)];
      p.push_back(part(d.gameObject.get(), fieldsSet<GDriveFields, GDrive>(d)));
    }
    list("labeled_surfacedrives", g->labeled_surfacedrives_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->surfacetrails_count; ++i)
      if (GTrail* s = g->surfacetrails[static_cast<std::size_t>(i)].get()) {
        json j = part(&s->node(), componentFieldsSet(*s));
        // Kept beside the fields and not among them, since walkManaged leaves it out there.
        j["surfaceId_int"] = s->surfaceId_int;
        p.push_back(j);
      }
    list("surfacetrails", g->surfacetrails_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->labeled_surfacetrails_count; ++i) {
      const LabeledSurfaceTrailDesc& d = g->labeled_surfacetrails[static_cast<std::size_t>(i)];
      json j = part(d.gameObject.get(), trailFieldsSet(d));
      j["surfaceId_int"] = d.surfaceId_int;
      p.push_back(j);
    }
    list("labeled_surfacetrails", g->labeled_surfacetrails_count, p);
  }
  report["lists"] = lists;

  report["body"] = json{{"min", vec({g->body_min_x, g->body_min_y, g->body_min_z})},
                        {"max", vec({g->body_max_x, g->body_max_y, g->body_max_z})},
                        {"center", vec(g->body_center)},
                        {"radius", num(g->body_radius)}};
  // Without a body the three mass keys are absent, and printText checks for that.
  if (engine::Rigidbody* rb = g->rigidbody()) {
    report["mass"] = num(rb->mass());
    report["centerOfMass"] = vec(rb->centerOfMass());
    report["inertiaTensor"] = vec(rb->inertiaTensor());
  }

  json unread = json::array();
  // Starts at the children, so tokens in the root's own name are not reported.
  for (const auto& c : root.children()) unreadTokens(*c, trace, unread);
  report["unread"] = unread;
  return report;
}

// On failure returns false with `error` set and leaves `report` as it was.
bool KitInspector::inspectFile(const std::filesystem::path& file, json& report, std::string& error) {
  std::error_code ec;
  // The error_code overload turns a failed file query into false instead of an exception.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = file.string() + ": no such file";
    return false;
  }
  // An aircraft or prefab file ({"root": ...}), or a scene file ({"nodes": [...]}) holding one.
  const bool sceneFile = [&] {
    std::ifstream in(file);
    // Parsing without exceptions gives a discarded value for broken text. That is not an object,
    // so the file counts as a prefab and the reader below gets to report the error. A file with
    // both "root" and "nodes" is a prefab too.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_object() && doc.contains("nodes") && !doc.contains("root");
  }();
  auto prepared = engine::SceneFiles::read(file, sceneFile ? engine::SceneFiles::Kind::Scene : engine::SceneFiles::Kind::Prefab,
                                           engine::ContentFolder::current());
  if (!prepared->ok()) {
    error = prepared->error;
    return false;
  }
  // The scene lasts only for this call. The report holds copied text and numbers and no node
  // pointers, so it can outlive it.
  engine::Scene scene("KitInspector");
  std::vector<engine::Node*> roots;
  if (!engine::SceneFiles::build(scene, *prepared, nullptr, &roots, error)) return false;
  if (roots.empty()) {
    error = file.string() + ": the file holds no node";
    return false;
  }
  // In a scene, the first node that carries a GAircraft.
  engine::Node* aircraftRoot = roots.front();
  if (sceneFile) {
    std::vector<GAircraft*> found;
    scene.findAll(found, true);
    if (found.empty()) {
      error = file.string() + ": a scene file with no GAircraft in it; give the aircraft's own file";
      return false;
    }
    aircraftRoot = &found.front()->node();
  }
  report = inspect(*aircraftRoot);
  report["file"] = file.string();
  return true;
}

// Expects a report made by inspect. On a const json, operator[] with a missing key is undefined
// behaviour, so keys that may be absent go through value() or contains(). "file" is one of them:
// only inspectFile sets it.
void KitInspector::printText(const json& r, std::ostream& out) {
  out << "aircraft " << r.value("aircraft", "") << " (" << r.value("file", "") << ")\n";
  for (const auto& a : r["added"]) out << "  added a " << a.get<std::string>() << " to the root node\n";
  if (!r.value("assembled", false)) out << "  NOT assembled: see the log below\n";
  for (const auto& [name, l] : r["lists"].items()) {
    out << name << ": " << l["count"].get<int>() << "\n";
    for (const auto& p : l["parts"]) {
      out << "  " << p["path"].get<std::string>();
      // Only the two surface lists write a size, and only the two trail lists a surfaceId_int.
      if (p.contains("size")) out << "  size " << vecText(p["size"]);
      if (p.contains("surfaceId_int")) out << "  surface #" << p["surfaceId_int"].get<int>();
      out << "\n";
      // dump() keeps the JSON form, so text values appear in quotes and an unset kind as null.
      for (const auto& [field, value] : p["fields"].items()) out << "      " << field << " = " << value.dump() << "\n";
    }
  }
  const json& b = r["body"];
  out << "body box: min " << vecText(b["min"]) << " max " << vecText(b["max"]) << " centre " << vecText(b["center"])
      << " radius " << GAircraft::floatText(b["radius"].get<float>()) << "\n";
  // inspect writes the three mass keys together, so testing one covers them all.
  if (r.contains("centerOfMass")) {
    out << "mass: " << GAircraft::floatText(r["mass"].get<float>()) << "\n";
    out << "centre of mass: " << vecText(r["centerOfMass"]) << "\n";
    out << "inertia tensor: " << vecText(r["inertiaTensor"]) << "\n";
  }
  out << "assembly log:\n";
  for (const auto& l : r["log"]) out << "  " << l.get<std::string>() << "\n";
  const json& u = r["unread"];
  out << "unread tokens: " << u.size() << "\n";
  for (const auto& t : u)
    out << "  " << t["path"].get<std::string>() << "  " << t["token"].get<std::string>() << " ("
        << t["kind"].get<std::string>() << ")\n";
}

}  // namespace kit
