/*
 * Runs an aircraft's own assembly under a trace and turns what it leaves behind into a JSON
 * report, which can also be printed as text. inspectFile builds a file into a scene of its own and
 * hands one node to inspect. That adds missing components, restarts the GAircraft with debug
 * logging on, then reads its part lists, the new log lines and the trace. The helpers reduce a
 * part to the fields that differ from a default one and find a reason for each unread token. The
 * static trace and singleton of GAircraft are replaced only around the assembly and put back
 * afterwards.
 */
#include "kit/core/AssemblyReport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "engine/content/ContentFolder.h"
#include "engine/content/JsonReader.h"
#include "engine/content/SceneFiles.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "kit/core/GAircraft.h"
#include "kit/core/DesignChecks.h"
#include "kit/core/GCenter.h"
#include "kit/core/GltfAircraft.h"

namespace kit {
namespace {
using json = nlohmann::ordered_json;

// A float as its shortest text reads back, so 0.3 prints as 0.3 and not as the double nearest it.
// JSON has no infinity: a non-finite value (a scale of 0, say) shows as the text "inf" or "nan".
json num(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return std::strtod(GAircraft::floatText(v).c_str(), nullptr);
}
// Accepts both forms that num produces: a text such as "inf" passes through unchanged, a number is
// narrowed to float and printed in its short form. Calling get<float> directly would throw on the
// text form.
std::string numText(const json& v) { return v.is_string() ? v.get<std::string>() : GAircraft::floatText(v.get<float>()); }
json vec(const engine::Vector3& v) { return json::array({num(v.x), num(v.y), num(v.z)}); }
json colour(const engine::Color& c) { return json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

// `p` must point at a value of exactly the kind that `v` names, because each case casts without a
// check. A kind with no case here becomes JSON null.
json valueOf(const engine::ValueInfo& v, const void* p) {
  switch (v.kind) {
    case engine::FieldKind::Float: return num(*static_cast<const float*>(p));
    case engine::FieldKind::Int: return *static_cast<const int*>(p);
    case engine::FieldKind::Bool: return *static_cast<const bool*>(p);
    case engine::FieldKind::String: return *static_cast<const std::string*>(p);
    case engine::FieldKind::Vector3: return vec(*static_cast<const engine::Vector3*>(p));
    case engine::FieldKind::Color: return colour(*static_cast<const engine::Color*>(p));
    case engine::FieldKind::Enum: {
      // The enumeration is shown by name, the first one listed if several share the value. A value
      // that no name covers, such as one read from a file, is shown as its plain number.
      int x = v.enumGet(p);
      for (const auto& [name, value] : v.enumNames)
        if (value == x) return name;
      return x;
    }
    default: return nullptr;
  }
}

// Fields the walk itself writes, not the labels: shown apart or not at all.
bool walkManaged(const std::string& name) {
  // rfind with position 0 is a prefix test, so cachedXScale and its like all match. Surface scales
  // come back as `size` in surfacePart, and the trail lists add surfaceId_int themselves.
  return name == "lastPosition" || name == "lineRenderer" || name.rfind("cached", 0) == 0 || name == "surfaceId_int";
}

// The fields of `value` (a Fields subobject of a component or a descriptor) that differ from a
// fresh component's, through the component's own field table.
template <class Fields, class Comp>
json fieldsSet(const Fields& value) {
  // One default-constructed component serves all calls for this pair of types. It supplies the
  // default values and also the address from which field offsets are measured.
  static const Comp probe;
  const Fields& defaults = probe;
  const char* base = reinterpret_cast<const char*>(&defaults);
  json out = json::object();
  for (const engine::FieldInfo& f : Comp::staticClass().fields) {
    if (walkManaged(f.name) || f.kind() == engine::FieldKind::Array) continue;
    const char* addr = static_cast<const char*>(f.addressOf(probe));
    // A descriptor has the same Fields part but is no Comp, so the table cannot address it
    // directly. The field's offset inside the probe is applied to `value` instead: a field 24
    // bytes into the probe's Fields is read 24 bytes into `value`.
    std::ptrdiff_t off = addr - base;
    // Fields that Comp declares outside its Fields base fall before or beyond this range. Without
    // the test, `mine` would point outside `value`.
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
  // Here `c` is a real Comp, so the table addresses it without offsets. Fields declared outside
  // the Fields base are therefore reported too, which fieldsSet has to leave out.
  static const Comp probe;
  json out = json::object();
  for (const engine::FieldInfo& f : Comp::staticClass().fields) {
    if (walkManaged(f.name) || f.kind() == engine::FieldKind::Array) continue;
    const void* mine = f.addressOf(c);
    if (f.value.equal(mine, f.addressOf(probe))) continue;
    out[f.name] = valueOf(f.value, mine);
  }
  return out;
}

// Written out by hand instead of through a field table. An absent key means false, an empty pivot
// id or a threshold of 360, so a new descriptor field shows up only once it is added here.
json miscFields(const LabeledSurfaceMiscDesc& d) {
  json out = json::object();
  if (d.lospeed) out["lospeed"] = true;
  if (d.hispeed) out["hispeed"] = true;
  // cameraCanRotate is written as true or false whenever the node is a camera position, and left
  // out otherwise, even if it is set.
  if (d.cameraPosition) {
    out["cameraPosition"] = true;
    out["cameraCanRotate"] = d.cameraCanRotate;
  }
  if (!d.pivotId.empty()) out["pivotId"] = d.pivotId;
  if (d.rpmThreshold != 360.0f) out["rpmThreshold"] = num(d.rpmThreshold);
  return out;
}

// A descriptor whose node reference yields null is still listed, under this text, so its entry and
// fields are not lost from the report.
std::string pathOf(const engine::Node* n) { return n ? n->path() : std::string("(destroyed)"); }

// The common shape of a list entry. printText reads both keys without testing for them, so each
// entry needs a path and a fields object, even an empty one.
json part(const engine::Node* n, json fields) {
  return json{{"path", pathOf(n)}, {"fields", std::move(fields)}};
}

// The size comes from the cached scales, which walkManaged keeps out of `fields`; without this key
// the report would not show them.
json surfacePart(const engine::Node* n, const GSurfaceFields& s, json fields) {
  json j = part(n, std::move(fields));
  j["size"] = vec({s.cachedXScale, s.cachedYScale, s.cachedZScale});
  return j;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for bytes outside ASCII.
std::string lowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The match is exact and case-sensitive. unreadReason depends on that: a label in the wrong case
// must fail here to reach its spelling hint.
bool isKitLabel(const std::string& token) {
  const auto& labels = kitLabels();
  return std::find(labels.begin(), labels.end(), token) != labels.end();
}

// The component whose presence makes discovery ignore `label` on its node, or null.
const char* winningComponent(const engine::Node& n, const std::string& label) {
  // `_laminarflow` and `_pivot` are compared as prefixes, so longer labels that begin with them
  // belong to the same family; the other labels must match in full.
  const bool surfaceLabel = label == "_surface_" || label == "_hide_" || label == "_nolift_" || label == "_debug_" ||
                            label.rfind("_laminarflow", 0) == 0;
  // Once the label's family is known the answer is final: if the node lacks that family's
  // component the result is null, and no other family is tried.
  if (surfaceLabel) return n.getComponent<GSurface>() ? "GSurface" : nullptr;
  const bool pivotLabel = label.rfind("_pivot", 0) == 0 || label == "_forward_" || label == "_fwd_" ||
                          label == "_up_" || label == "_right_";
  if (pivotLabel) return n.getComponent<GPivot>() ? "GPivot" : nullptr;
  if (label == "_drive_" || label == "_engine_") return n.getComponent<GDrive>() ? "GDrive" : nullptr;
  if (label == "_center_") return n.getComponent<GCenter>() ? "GCenter" : nullptr;
  if (label == "_trail_") return n.getComponent<GTrail>() ? "GTrail" : nullptr;
  return nullptr;
}

bool isMarkerLabel(const std::string& label) {
  return label == "_enginelospeed_" || label == "_enginehispeed_" || label == "_camera_" || label == "_fixedcamera_";
}

// Why nothing read `t`, for a node that discovery examined.
std::string unreadReason(const engine::Node& n, const NameToken& t, const std::vector<NameToken>& tokens,
                         const AssemblyTrace& trace, bool isPart) {
  // The first matching test gives the reason, so the order runs from specific causes to catch-alls
  // and moving a test changes messages. An unclosed `_drive` stops here with the advice to write
  // `_drive_`, before the label tests could call it unknown.
  if (t.unclosed)
    return t.parameter ? "no closing underscore: the parameter is never read"
                       : "no closing underscore: not a label (write " + t.text + "_)";
  if (t.start == 0 && t.parameter) return "a parameter at the very start of the name is never read";
  // Drops are recorded by node and not by token, so each unread token of such a node that gets
  // this far receives this reason.
  if (std::find(trace.dropped.begin(), trace.dropped.end(), &n) != trace.dropped.end())
    return "a part of this node was dropped from a full list (see the notes)";
  if (t.parameter && !isKitLabel(t.text)) {
    // Takes the text between the leading underscore and the colon. For `_PitchBase:2` the colon is
    // at index 10, so nine characters from index 1 give `PitchBase`, compared as `pitchbase`.
    // Without a colon, substr simply runs to the end of the text.
    const std::string key = lowerText(t.text.substr(1, t.text.find(':') - 1));
    for (const NameToken& e : tokens) {
      // Only tokens before `t` can make it a repeat. Stopping here instead of skipping assumes
      // that the tokens come in the order of their start positions.
      if (e.start >= t.start) break;
      if (e.parameter && lowerText(e.text.substr(1, e.text.find(':') - 1)) == key)
        return "the key appears earlier in the name: only its first occurrence is read";
    }
    // Tested after the repeated key, so a duplicate on a node that is no part is still reported as
    // a duplicate.
    if (!isPart) return "the node is no part of the aircraft, so nothing reads its parameters";
    if (std::any_of(key.begin(), key.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
      return "a blank in the key: keys are written without blanks";
    if (n.getComponent<GSurface>() || n.getComponent<GPivot>() || n.getComponent<GDrive>() || n.getComponent<GTrail>())
      return "none of this node's parts reads this key (a part component takes its settings from its fields, "
             "not from the name)";
    return "none of this node's parts reads this key (unknown, misspelt or for another kind of part)";
  }
  if (isKitLabel(t.text)) {
    // A component on the node outranks the marker test below. For marker labels winningComponent
    // returns null, so they always go on to that test.
    if (const char* c = winningComponent(n, t.text)) return std::string("the node's ") + c + " component wins over the label";
    // The marker reason is given only if another marker in the same name was really read. If none
    // was, the token falls through to the general answer for kit labels.
    if (isMarkerLabel(t.text))
      for (const NameToken& e : tokens)
        if (&e != &t && isMarkerLabel(e.text) && trace.wasRead(&n, e.start))
          return "only the first marker label of a name counts (_enginelospeed_, _enginehispeed_, _camera_, "
                 "_fixedcamera_)";
    return "a kit label, but not one that this node's kind of part reads";
  }
  // Exact labels have been dealt with above, so a match after lowering can only be a mistake of
  // case: `_Drive_` gets the advice to write `_drive_`.
  const std::string lowered = lowerText(t.text);
  for (const std::string& l : kitLabels())
    if (lowered == l) return "labels are case-sensitive: write " + l;
  return "not a kit label";
}

// The camera rig (GSCameraAux) reads its sound nodes itself: the four sound labels and, on the
// engine sounds, these keys (without regard to case, as its label reader does).
bool readByCameraRig(const std::string& name, const NameToken& t) {
  static const char* const kSoundLabels[] = {"_soundmin_", "_soundmax_", "_soundstall_", "_soundcrash_"};
  // Sound labels must match in exact case, while the parameter keys below are lowered first.
  for (const char* l : kSoundLabels)
    if (!t.parameter && t.text == l) return true;
  // The keys count anywhere in a name that contains `_soundmin_` or `_soundmax_`. On a name with
  // only `_soundstall_` or `_soundcrash_` the same key stays unread and is reported.
  if (!t.parameter || (name.find("_soundmin_") == std::string::npos && name.find("_soundmax_") == std::string::npos))
    return false;
  const std::string key = lowerText(t.text.substr(1, t.text.find(':') - 1));
  return key == "pivotid" || key == "pivotscale" || key == "pitchbase" || key == "pitchscale";
}

// Every label-like token that assembly did not read, with its reason; `depth` counts levels below
// the aircraft's node, `hidden` names why discovery did not examine the node at all.
void unreadTokens(const engine::Node& n, const AssemblyTrace& trace, const std::vector<const engine::Node*>& parts,
                  int depth, std::string hidden, json& out) {
  // `hidden` is set once and then inherited, so everything below an inactive node names the
  // topmost cause, not the nearest. Being passed by value, it does not leak to siblings.
  if (hidden.empty() && !n.activeSelf()) hidden = "the node " + n.path() + " is inactive: discovery skips it and all below it";
  // inspect starts the aircraft's direct children at depth 1, so levels 1 to 11 count as examined
  // and level 12 is the first to get this reason.
  if (hidden.empty() && depth > 11) hidden = "more than eleven levels below the aircraft: never examined";
  const auto tokens = labelLikeTokens(n.name());
  const bool isPart = std::find(parts.begin(), parts.end(), &n) != parts.end();
  // Reads are matched by node and start position, which keeps two equal tokens in one name apart.
  // The camera rig's exemption applies only to examined nodes: below an inactive node its sound
  // labels are listed as well.
  for (const NameToken& t : tokens)
    if (!trace.wasRead(&n, t.start) && !(hidden.empty() && readByCameraRig(n.name(), t)))
      out.push_back({{"path", n.path()},
                     {"token", t.text},
                     {"kind", t.parameter ? "parameter" : "label"},
                     {"reason", hidden.empty() ? unreadReason(n, t, tokens, trace, isPart) : hidden}});
  for (const auto& c : n.children()) unreadTokens(*c, trace, parts, depth + 1, hidden, out);
}

// A pivot channel or a drive control that reads a registry name that nothing on this aircraft
// writes is most often a misspelt source ("elevatr"): it reads 0 unless another component writes it.
void registryNotes(GAircraft& g, json& notes) {
  // The four control names count as written from the start. The empty name is in the list so that
  // a source left blank raises no note.
  std::vector<std::string> published = {"cailerons", "celevator", "crudder", "cthrottle", ""};
  for (int i = 0; i < g.labeled_surfacedrives_count; ++i)
    published.push_back(g.labeled_surfacedrives[static_cast<std::size_t>(i)].shaftOutputPivotId);
  for (int i = 0; i < g.surfacedrives_count; ++i)
    if (GDrive* d = g.surfacedrives[static_cast<std::size_t>(i)].get()) published.push_back(d->shaftOutputPivotId);
  for (int i = 0; i < g.surfacepivots_count; ++i)
    if (GPivot* p = g.surfacepivots[static_cast<std::size_t>(i)].get()) published.push_back(p->id);
  // Names are compared exactly, so a source that differs from a published name only in case is
  // reported.
  auto isPublished = [&](const std::string& name) {
    return std::find(published.begin(), published.end(), name) != published.end();
  };
  // A null node is passed over because the note needs its path.
  auto check = [&](const engine::Node* n, const char* what, const std::string& name) {
    if (n && !isPublished(name))
      notes.push_back({{"path", n->path()},
                       {"note", std::string(what) + " reads the value \"" + name +
                                    "\", which no drive, pivot or control scheme of this aircraft writes: it reads 0 "
                                    "unless another component writes it (a misspelt source name?)"}});
  };
  // A channel's source name matters only when its source is `any`. With another source, leftover
  // text in the name field raises no note.
  auto pivot = [&](const engine::Node* n, const GPivotFields& p) {
    using Src = GPivot::TAxisSource;
    if (p.ch1Source == Src::any) check(n, "channel 1", p.ch1SourceName);
    if (p.ch2Source == Src::any) check(n, "channel 2", p.ch2SourceName);
    if (p.ch3Source == Src::any) check(n, "channel 3", p.ch3SourceName);
  };
  // Descriptors and components share the GPivotFields base, so the one lambda above checks both;
  // only the way to the node differs.
  for (int i = 0; i < g.labeled_surfacepivots_count; ++i) {
    const LabeledSurfacePivotDesc& d = g.labeled_surfacepivots[static_cast<std::size_t>(i)];
    pivot(d.gameObject.get(), d);
  }
  for (int i = 0; i < g.surfacepivots_count; ++i)
    if (GPivot* p = g.surfacepivots[static_cast<std::size_t>(i)].get()) pivot(&p->node(), *p);
  // Works like `pivot`: a name is checked only if its control is set to be driven by a pivot, so
  // one drive can yield up to four notes.
  auto drive = [&](const engine::Node* n, const GDriveFields& d) {
    using By = GDrive::TDrivePowerControlBy;
    if (d.powerControlBy == By::pivot) check(n, "powerControlBy", d.powerControlByPivot);
    if (d.powerCollectiveControlBy == By::pivot) check(n, "powerCollectiveControlBy", d.powerCollectiveControlByPivot);
    if (d.powerCyclicForwardControlBy == By::pivot)
      check(n, "powerCyclicForwardControlBy", d.powerCyclicForwardControlByPivot);
    if (d.powerCyclicSideControlBy == By::pivot) check(n, "powerCyclicSideControlBy", d.powerCyclicSideControlByPivot);
  };
  for (int i = 0; i < g.labeled_surfacedrives_count; ++i) {
    const LabeledSurfaceDriveDesc& d = g.labeled_surfacedrives[static_cast<std::size_t>(i)];
    drive(d.gameObject.get(), d);
  }
  for (int i = 0; i < g.surfacedrives_count; ++i)
    if (GDrive* d = g.surfacedrives[static_cast<std::size_t>(i)].get()) drive(&d->node(), *d);
}

// Elements may be numbers or the texts that num writes, so a vector with an infinite part prints
// as (1, inf, 2). An empty array gives ().
std::string vecText(const json& v) {
  std::string s = "(";
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + numText(v[i]);
  return s + ")";
}
}  // namespace

// Changes the tree it is given: components added here stay on `root`, and the aircraft is
// assembled anew. Call it only on nodes for which that is acceptable.
json AssemblyReport::inspect(engine::Node& root) {
  json report;
  report["aircraft"] = root.path();
  json added = json::array();
  json notes = json::array();
  // Taken before anything is added, because the note about a missing Rigidbody is meant for a node
  // that brought its own GAircraft. A root with neither component gets only the GAircraft note,
  // though `added` names both.
  const bool hadAircraft = root.getComponent<GAircraft>() != nullptr;
  if (!root.getComponent<engine::Rigidbody>()) {
    root.addComponent<engine::Rigidbody>();
    added.push_back("Rigidbody");
    if (hadAircraft)
      notes.push_back({{"path", root.path()},
                       {"note", "the GAircraft's node has no Rigidbody: in a scene the aircraft stays inert "
                                "(\"GAircraft needs to be attached to a RigidBody!\"); inspected with a default one"}});
  }
  GAircraft* g = root.getComponent<GAircraft>();
  if (!g) {
    g = root.addComponent<GAircraft>();
    added.push_back("GAircraft");
    notes.push_back({{"path", root.path()},
                     {"note", "the root node has no GAircraft: in a scene nothing assembles these parts; inspected "
                              "with a default one"}});
  }
  report["added"] = added;

  AssemblyTrace trace;
  // The pointer is static and `trace` is a local, so the old value has to be back in place before
  // this function returns.
  AssemblyTrace* previousTrace = GAircraft::assemblyTrace;
  engine::Ref<GAircraft> previousSingleton = GAircraft::singleton;
  GAircraft::assemblyTrace = &trace;
  GAircraft::singleton.reset();  // this aircraft's own switch decides what its assembly logs
  // Remembered so that the lines written from here on can be told from those already in the log.
  const std::size_t countBefore = engine::Log::count();
  // The assembly lines are what the inspector is for, whatever the file's own switch says.
  const bool debugNodes = g->globalDebugNodes;
  g->globalDebugNodes = true;
  g->Restart();
  // The tensor the first physics step gives the body, after the kit's inertia shaping.
  if (g->assembled()) g->ProcessKinetics();
  g->globalDebugNodes = debugNodes;
  // Both statics return to their earlier values, so anything the assembly stored in the singleton
  // is discarded and other aircraft in the process see no change.
  GAircraft::assemblyTrace = previousTrace;
  GAircraft::singleton = previousSingleton;
  report["assembled"] = g->assembled();
  for (const std::string& n : g->settingNotes) notes.push_back({{"path", root.path()}, {"note", n}});

  // The log keeps a bounded tail in memory: take this assembly's lines from its end.
  json log = json::array();
  const auto& lines = engine::Log::lines();
  // The count keeps growing while the stored lines are limited. With 500 new lines and 300 still
  // stored, the last 300 are taken and logLinesDropped becomes 200; with 40 new lines, just the
  // last 40 are taken.
  const std::size_t written = std::min(engine::Log::count() - countBefore, lines.size());
  for (std::size_t i = lines.size() - written; i < lines.size(); ++i) log.push_back(lines[i].text);
  if (written < engine::Log::count() - countBefore) report["logLinesDropped"] = engine::Log::count() - countBefore - written;
  report["log"] = log;

  json lists = json::object();
  auto list = [&](const char* name, int count, json parts) {
    // `count` is the aircraft's own counter. In the component lists `parts` can be shorter,
    // because references that yield null are skipped; the descriptor lists keep an entry for each
    // index.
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
      const LabeledSurfaceDesc& d = g->labeled_surfaces[static_cast<std::size_t>(i)];
      // The descriptor is passed as its GSurfaceFields base and compared with a default GSurface.
      // The other descriptor lists that use fieldsSet pair their types in the same way.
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
        j["surfaceId_int"] = s->surfaceId_int;
        // For a trail component the index is looked up in `surfaces` alone. The tests keep an
        // empty id, a negative index or one past the count from naming a surface; `surface` is
        // then left out.
        if (!s->surfaceId.empty() && s->surfaceId_int >= 0 && s->surfaceId_int < g->surfaces_count)
          if (GSurface* on = g->surfaces[static_cast<std::size_t>(s->surfaceId_int)].get()) j["surface"] = on->node().path();
        p.push_back(j);
      }
    list("surfacetrails", g->surfacetrails_count, p);
  }
  {
    json p = json::array();
    for (int i = 0; i < g->labeled_surfacetrails_count; ++i) {
      const LabeledSurfaceTrailDesc& d = g->labeled_surfacetrails[static_cast<std::size_t>(i)];
      json j = part(d.gameObject.get(), fieldsSet<GTrailFields, GTrail>(d));
      j["surfaceId_int"] = d.surfaceId_int;
      // The index is into labeled_surfaces when a labeled surface carries the id, else into surfaces.
      if (!d.surfaceId.empty() && d.surfaceId_int >= 0) {
        // The integer alone does not tell which list it belongs to, so the id decides: index 2
        // means labeled_surfaces[2] if a labeled surface carries the trail's id, and surfaces[2]
        // otherwise.
        bool labeled = false;
        for (int k = 0; k < g->labeled_surfaces_count; ++k)
          labeled = labeled || g->labeled_surfaces[static_cast<std::size_t>(k)].id == d.surfaceId;
        const engine::Node* on = nullptr;
        if (labeled && d.surfaceId_int < g->labeled_surfaces_count)
          on = g->labeled_surfaces[static_cast<std::size_t>(d.surfaceId_int)].gameObject.get();
        else if (!labeled && d.surfaceId_int < g->surfaces_count)
          if (GSurface* c = g->surfaces[static_cast<std::size_t>(d.surfaceId_int)].get()) on = &c->node();
        if (on) j["surface"] = on->path();
      }
      p.push_back(j);
    }
    list("labeled_surfacetrails", g->labeled_surfacetrails_count, p);
  }
  report["lists"] = lists;

  report["body"] = json{{"min", vec({g->body_min_x, g->body_min_y, g->body_min_z})},
                        {"max", vec({g->body_max_x, g->body_max_y, g->body_max_z})},
                        {"center", vec(g->body_center)},
                        {"radius", num(g->body_radius)}};
  // These three keys are written together or not at all; printText tests only centerOfMass and
  // relies on that.
  if (engine::Rigidbody* rb = g->rigidbody()) {
    report["mass"] = num(rb->mass());
    report["centerOfMass"] = vec(rb->centerOfMass());
    report["inertiaTensor"] = vec(rb->inertiaTensor());
  }

  // Nodes that some list holds, or of whose name assembly read anything (centre markers).
  std::vector<const engine::Node*> parts;
  // A node may be entered several times, here and by the lists below. That does no harm, since the
  // vector is only searched for membership.
  for (const AssemblyTrace::Read& r : trace.reads) parts.push_back(r.node);
  auto addPart = [&](const engine::Node* n) {
    if (n) parts.push_back(n);
  };
  // The lists are added as well as the reads, because a part set up through a component may have
  // had nothing read from its name.
  for (int i = 0; i < g->surfaces_count; ++i)
    if (GSurface* c = g->surfaces[static_cast<std::size_t>(i)].get()) addPart(&c->node());
  for (int i = 0; i < g->labeled_surfaces_count; ++i) addPart(g->labeled_surfaces[static_cast<std::size_t>(i)].gameObject.get());
  for (int i = 0; i < g->surfacepivots_count; ++i)
    if (GPivot* c = g->surfacepivots[static_cast<std::size_t>(i)].get()) addPart(&c->node());
  for (int i = 0; i < g->labeled_surfacepivots_count; ++i)
    addPart(g->labeled_surfacepivots[static_cast<std::size_t>(i)].gameObject.get());
  for (int i = 0; i < g->labeled_surfacemisc_count; ++i) addPart(g->labeled_surfacemisc[static_cast<std::size_t>(i)].gameObject.get());
  for (int i = 0; i < g->surfacedrives_count; ++i)
    if (GDrive* c = g->surfacedrives[static_cast<std::size_t>(i)].get()) addPart(&c->node());
  for (int i = 0; i < g->labeled_surfacedrives_count; ++i)
    addPart(g->labeled_surfacedrives[static_cast<std::size_t>(i)].gameObject.get());
  for (int i = 0; i < g->surfacetrails_count; ++i)
    if (GTrail* c = g->surfacetrails[static_cast<std::size_t>(i)].get()) addPart(&c->node());
  for (int i = 0; i < g->labeled_surfacetrails_count; ++i)
    addPart(g->labeled_surfacetrails[static_cast<std::size_t>(i)].gameObject.get());

  json unread = json::array();
  // The trace is not consulted for the root: its label-like tokens are all listed with this one
  // reason. The walk over the levels below starts with its children.
  for (const NameToken& t : labelLikeTokens(root.name()))
    unread.push_back({{"path", root.path()},
                      {"token", t.text},
                      {"kind", t.parameter ? "parameter" : "label"},
                      {"reason", "the aircraft's own node is not examined, only the nodes below it"}});
  for (const auto& c : root.children()) unreadTokens(*c, trace, parts, 1, "", unread);
  report["unread"] = unread;
  for (const AssemblyTrace::Note& n : trace.notes) notes.push_back({{"path", n.node->path()}, {"note", n.text}});
  // Needs the finished part lists, so it must come after Restart.
  registryNotes(*g, notes);
  report["channels"] = channels(*g);
  report["wiring"] = wiring(*g);
  // `notes` is copied into the report here. A note added to the local array after this line would
  // be lost.
  report["notes"] = notes;
  // Last: the stability check holds the aircraft in the wind tunnel, which moves its pivots.
  report["design"] = DesignChecks::check(*g);
  return report;
}

bool AssemblyReport::inspectFile(const std::filesystem::path& file, json& report, std::string& error) {
  // With an error code these queries do not throw. A path that cannot be examined fails both tests
  // and ends as "no such file".
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    error = file.string() + ": a folder, not an aircraft file";
    return false;
  }
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = file.string() + ": no such file";
    return false;
  }
  // The scene lives only as long as this call, and the inspected nodes with it. The report must
  // therefore hold texts and numbers, never pointers into the tree.
  engine::Scene scene("AssemblyReport");
  std::vector<engine::Node*> roots;
  if (GltfAircraft::isGltf(file)) {
    engine::Node* root = GltfAircraft::instantiate(file, scene, error);
    if (!root) return false;
    report = inspect(*root);
    // Set after the inspection, because the assignment before it replaces the whole report.
    report["file"] = file.string();
    return true;
  }
  // An aircraft or prefab file ({"root": ...}), or a scene file ({"nodes": [...]}) holding one.
  // Unreadable or faulty text reads as an aircraft file, whose reading then says what is wrong.
  const bool sceneFile = [&] {
    std::string text, why;
    nlohmann::json doc;
    engine::JsonReadError bad;
    // The chain stops at the first failure, so `contains` is asked only of a parsed object. A
    // document with both "nodes" and "root" is treated as an aircraft file.
    return engine::JsonReader::readText(file, 64u << 20, text, why) && engine::JsonReader::parse(text, doc, bad) &&
           doc.is_object() && doc.contains("nodes") && !doc.contains("root");
  }();
  auto prepared = engine::SceneFiles::read(file, sceneFile ? engine::SceneFiles::Kind::Scene : engine::SceneFiles::Kind::Prefab,
                                           engine::ContentFolder::current());
  if (!prepared->ok()) {
    error = prepared->error;
    return false;
  }
  if (!engine::SceneFiles::build(scene, *prepared, nullptr, &roots, error)) return false;
  // Must come before roots.front(), which is undefined on an empty vector.
  if (roots.empty()) {
    error = file.string() + ": the file holds no node";
    return false;
  }
  // In a scene, the first node that carries a GAircraft.
  engine::Node* aircraftRoot = roots.front();
  // Stays 1 for an aircraft or prefab file, whose first root is inspected even without a
  // GAircraft, since inspect then adds a default one. A scene file without an aircraft is refused
  // instead.
  std::size_t aircraftCount = 1;
  if (sceneFile) {
    std::vector<GAircraft*> found;
    scene.findAll(found, true);
    if (found.empty()) {
      error = file.string() + ": a scene file with no GAircraft in it; give the aircraft's own file";
      return false;
    }
    aircraftRoot = &found.front()->node();
    aircraftCount = found.size();
  }
  report = inspect(*aircraftRoot);
  // Appended to the finished report, because inspect builds its notes afresh and would overwrite
  // one placed earlier.
  if (aircraftCount > 1)
    report["notes"].push_back({{"path", aircraftRoot->path()},
                               {"note", "the scene holds " + std::to_string(aircraftCount) +
                                            " aircraft: only the first is inspected"}});
  report["file"] = file.string();
  return true;
}

// operator[] on a const JSON object requires the key to exist. Keys that inspect writes on each
// run are read directly; optional ones go through contains or value, and a new optional key needs
// the same care.
void AssemblyReport::printText(const json& r, std::ostream& out) {
  out << "aircraft " << r.value("aircraft", "") << " (" << r.value("file", "") << ")\n";
  for (const auto& a : r["added"]) out << "  added a " << a.get<std::string>() << " to the root node\n";
  if (!r.value("assembled", false)) out << "  NOT assembled: see the log below\n";
  // The ordered JSON type keeps insertion order, so the lists and their fields print in the order
  // in which they were added.
  for (const auto& [name, l] : r["lists"].items()) {
    out << name << ": " << l["count"].get<int>() << "\n";
    for (const auto& p : l["parts"]) {
      out << "  " << p["path"].get<std::string>();
      if (p.contains("size")) out << "  size " << vecText(p["size"]);
      if (p.contains("surface")) out << "  on " << p["surface"].get<std::string>();
      out << "\n";
      // dump keeps the quotes around texts, so the text "1" can be told from the number 1.
      for (const auto& [field, value] : p["fields"].items()) out << "      " << field << " = " << value.dump() << "\n";
    }
  }
  const json& b = r["body"];
  out << "body box: min " << vecText(b["min"]) << " max " << vecText(b["max"]) << " centre " << vecText(b["center"])
      << " radius " << numText(b["radius"]) << "\n";
  if (r.contains("centerOfMass")) {
    out << "mass: " << numText(r["mass"]) << "\n";
    out << "centre of mass: " << vecText(r["centerOfMass"]) << "\n";
    out << "inertia tensor: " << vecText(r["inertiaTensor"]) << "\n";
  }
  if (r.contains("channels")) {
    out << "channels:\n";
    for (const auto& c : r["channels"]) {
      out << "  " << c["channel"].get<std::string>() << ": " << c["source"].get<std::string>();
      // A channel may carry an axis, keys, both or neither; each is printed only if present.
      if (c.contains("axis")) out << " axis \"" << c["axis"].get<std::string>() << "\"";
      if (c.contains("keys")) out << " keys " << c["keys"].get<std::string>();
      out << "\n";
    }
  }
  if (r.contains("wiring")) {
    out << "wiring: " << r["wiring"].size() << "\n";
    for (const auto& w : r["wiring"])
      out << "  " << w["path"].get<std::string>() << "  " << w["what"].get<std::string>() << " reads "
          << w["reads"].get<std::string>() << " (" << w["kind"].get<std::string>() << ")\n";
  }
  out << "assembly log:\n";
  for (const auto& l : r["log"]) out << "  " << l.get<std::string>() << "\n";
  const json& u = r["unread"];
  out << "unread tokens: " << u.size() << "\n";
  for (const auto& t : u)
    out << "  " << t["path"].get<std::string>() << "  " << t["token"].get<std::string>() << " ("
        << t["kind"].get<std::string>() << "): " << t.value("reason", "") << "\n";
  const json& notes = r["notes"];
  out << "notes: " << notes.size() << "\n";
  for (const auto& n : notes) out << "  " << n["path"].get<std::string>() << ": " << n["note"].get<std::string>() << "\n";
  if (r.contains("design")) DesignChecks::printText(r["design"], out);
}

}  // namespace kit
