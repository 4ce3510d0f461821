// Reading and checking scene and prefab files into PreparedScene: no scene, no log, any thread.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/content/ContentFolder.h"
#include "engine/content/JsonReader.h"
#include "engine/content/LayerNames.h"
#include "engine/content/SceneFiles.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Counts placed prefabs below the top file: a chain of 32 is read and the 33rd is refused.
constexpr int kMaxPrefabDepth = 32;
// Deeper trees than any scene needs are refused before they can exhaust the stack.
constexpr int kMaxNodeDepth = 200;
// Scene files are small; a huge one is a mistake, not something to read into memory.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Thrown at the first error and caught in readImpl. The message is complete when thrown, with
// file, pointer, reason and the chain of placements.
struct Failure {
  std::string message;
};

// Worded to follow "found" in a message, as in "expected a text, found a number".
std::string typeOf(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "true/false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
  }
}

// Written as a JSON string, so quotes, backslashes and control characters in a name show up
// escaped in messages.
std::string inQuotes(std::string_view s) { return json(std::string(s)).dump(); }

/// A JSON pointer under construction, one token per step.
std::string child(const std::string& ptr, std::string_view token) {
  // From "/nodes/0" the key "a/b" leads to "/nodes/0/a~1b"; without the escape it would look like
  // two steps.
  return ptr + "/" + JsonReader::pointerToken(token);
}
std::string child(const std::string& ptr, std::size_t index) { return ptr + "/" + std::to_string(index); }

/// A reference met while reading; resolved once the whole tree is known.
struct PendingRef {
  // Places are held as indexes, not pointers, because the node, component and field lists still
  // grow and may move while reading goes on.
  int owner;      // node holding the component
  int component;  // index in the owner's components
  int field;      // index in the component's fields
  int element;    // -1 for a single value
  bool toComponent;
  std::string path;
  std::string className;  // component references: the class written, or empty
  std::string refClass;   // the field's class
  int scope;
  // This and `suffix` are worked out when the reference is met; by the time it is resolved the
  // stack of open files is empty.
  std::string where;   // message prefix "file: pointer"
  std::string suffix;  // where the file was placed from, for messages
};

/// The top-level nodes of one file as that file names them, for paths starting with "/".
struct Scope {
  // A name is recorded as the file itself sees it. A prefab's root keeps its own name here even
  // when its placement renames it, so "/Ring/Rim" inside the prefab goes on working.
  std::vector<std::pair<std::string, int>> tops;
};

struct Included {
  std::string display;
  fs::path canonical;
  std::string includedAt;  // "file: pointer" of the prefab entry, empty for the top file
};

// Reads one top file and the prefabs it places into `out`. The tree is walked depth-first, each
// node being appended to out_.nodes, and references are only queued in refs_; once the walk is
// over, resolveRefs turns them into indexes. An error throws Failure and may leave `out` half
// filled, which readImpl clears. A Reader serves a single readTop call.
class Reader {
 public:
  Reader(PreparedScene& out, fs::path contentRoot) : out_(out), root_(std::move(contentRoot)) {}

  void readTop(std::string_view text, const std::string& display, const fs::path& file, SceneFiles::Kind kind) {
    // With neither a content folder nor a file path the base stays empty, and readPrefabEntry then
    // refuses prefab entries.
    fs::path base = root_.empty() ? file.parent_path() : root_;
    base_ = base;
    std::error_code ec;
    fs::path canon = file.empty() ? fs::path() : fs::weakly_canonical(file, ec);
    // Pushed before parsing because where() takes the file name for messages from the top of this
    // stack.
    files_.push_back({display, canon, {}});
    json doc = parse(text);
    int scope = newScope();
    if (kind == SceneFiles::Kind::Scene) {
      checkKeys(doc, "", {"nodes"}, "a scene file");
      const json* nodes = find(doc, "nodes");
      if (!nodes) fail("", "a scene file needs \"nodes\": [ ... ]");
      if (!nodes->is_array()) fail("/nodes", "expected an array of nodes, found " + typeOf(*nodes));
      for (std::size_t i = 0; i < nodes->size(); ++i) {
        int n = readEntry((*nodes)[i], child("/nodes", i), -1, scope);
        // Recorded after the entry is read, so a placed prefab is listed under the name its
        // placement gave it, which is the one this scene's paths use.
        scopes_[static_cast<std::size_t>(scope)].tops.emplace_back(out_.nodes[static_cast<std::size_t>(n)].name, n);
      }
    } else {
      readPrefabRoot(doc, scope);
    }
    // files_ is empty from here on, so where() and fail() must not be called any more. resolveRefs
    // throws Failure itself, with the place stored in each reference.
    files_.pop_back();
    resolveRefs();
  }

 private:
  // --- errors ---------------------------------------------------------------------------------
  std::string where(const std::string& ptr) const {
    return files_.back().display + ": " + (ptr.empty() ? std::string("(top)") : ptr);
  }
  [[noreturn]] void fail(const std::string& ptr, const std::string& reason) const { failAt(where(ptr), reason); }
  [[noreturn]] void failAt(const std::string& at, const std::string& reason) const {
    std::string m = at + ": " + reason;
    // Goes from the innermost file outward and stops before files_[0], the top file, which nobody
    // placed. With three files open it adds the placements of files_[2] and then files_[1].
    for (std::size_t i = files_.size(); i-- > 1;) m += " (in the prefab placed at " + files_[i].includedAt + ")";
    throw Failure{m};
  }

  json parse(std::string_view text) const {
    json doc;
    JsonReadError e;
    // Uses failAt because the place may be a line and column, and not a pointer that where() could
    // format.
    if (!JsonReader::parse(text, doc, e)) failAt(files_.back().display + ": " + e.place(), e.reason);
    return doc;
  }
  std::string includedSuffix() const {
    std::string m;
    // The same text that failAt adds, saved for errors found after the walk; keep the two alike so
    // that both kinds of message read the same.
    for (std::size_t i = files_.size(); i-- > 1;) m += " (in the prefab placed at " + files_[i].includedAt + ")";
    return m;
  }

  static const json* find(const json& obj, const char* key) {
    // The pointer leads into the parsed document and is good only while that document lives.
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }

  void checkKeys(const json& obj, const std::string& ptr, std::initializer_list<std::string_view> allowed,
                 const char* what) const {
    // Checked first, so once checkKeys returns the caller may look up fields without testing the
    // type again.
    if (!obj.is_object()) fail(ptr, std::string("expected ") + what + " (an object), found " + typeOf(obj));
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (std::string_view a : allowed) known = known || it.key() == a;
      // Refused instead of ignored, since a misspelt key would otherwise leave its default in
      // place without a word.
      if (!known) fail(child(ptr, it.key()), "unknown field " + inQuotes(it.key()) + " of " + what);
    }
  }

  int newScope() {
    scopes_.emplace_back();
    // An index and not a reference: reading a placed prefab adds another scope and may move the
    // list.
    return static_cast<int>(scopes_.size()) - 1;
  }

  // --- nodes ----------------------------------------------------------------------------------
  int readEntry(const json& j, const std::string& ptr, int parent, int scope) {
    // The mere presence of "prefab" decides, so an entry that also has "children" is refused as an
    // unknown field of a prefab entry.
    if (j.is_object() && j.contains("prefab")) return readPrefabEntry(j, ptr, parent);
    return readNode(j, ptr, parent, scope);
  }

  int readNode(const json& j, const std::string& ptr, int parent, int scope) {
    // Counts the level on entry and gives it back however the function is left, by return or by
    // exception. The counter belongs to the Reader, so levels inside placed prefabs add to those
    // of the file placing them.
    struct Depth {
      int& d;
      explicit Depth(int& x) : d(++x) {}
      ~Depth() { --d; }
    } depth(depth_);
    if (depth_ > kMaxNodeDepth) fail(ptr, "nodes nested more than " + std::to_string(kMaxNodeDepth) + " deep");
    checkKeys(j, ptr, {"name", "tag", "layer", "active", "transform", "visual", "components", "children"}, "a node");
    PreparedNode n;
    n.parent = parent;
    const json* name = find(j, "name");
    if (!name) fail(ptr, "a node needs a \"name\"");
    n.name = readName(*name, child(ptr, "name"));
    readCommon(j, ptr, n);
    // The node goes into the list before its components and children, which puts parents first.
    // From here it is reached by index, because reading children grows the list and would leave a
    // reference dangling.
    int index = static_cast<int>(out_.nodes.size());
    out_.nodes.push_back(std::move(n));
    if (const json* visual = find(j, "visual")) {
      std::string vp = child(ptr, "visual");
      if (!visual->is_object()) fail(vp, "expected the visual's fields (an object), found " + typeOf(*visual));
      if (visual->contains("class")) fail(child(vp, "class"), "a visual is always a MeshRenderer; it takes no \"class\"");
      // Read before "components" wherever it stands in the file, so the visual is component 0.
      // Component references pick the first match, so this order matters to them.
      readComponentBody(*visual, vp, index, MeshRenderer::staticClass(), scope);
    }
    if (const json* comps = find(j, "components")) {
      std::string cp = child(ptr, "components");
      if (!comps->is_array()) fail(cp, "expected an array of components, found " + typeOf(*comps));
      for (std::size_t i = 0; i < comps->size(); ++i) readComponent((*comps)[i], child(cp, i), index, scope);
    }
    if (const json* kids = find(j, "children")) {
      std::string kp = child(ptr, "children");
      if (!kids->is_array()) fail(kp, "expected an array of nodes, found " + typeOf(*kids));
      // Children get `index` as their parent, which is lower than their own index;
      // SceneFiles::build counts on that.
      for (std::size_t i = 0; i < kids->size(); ++i) readEntry((*kids)[i], child(kp, i), index, scope);
    }
    return index;
  }

  std::string readName(const json& j, const std::string& ptr) const {
    if (!j.is_string()) fail(ptr, "expected a text, found " + typeOf(j));
    std::string s = j.get<std::string>();
    if (s.empty()) fail(ptr, "a node name cannot be empty");
    if (s.find('/') != std::string::npos) fail(ptr, "a node name cannot hold \"/\" (it separates path steps)");
    return s;
  }

  /// tag, layer, active, transform: shared by nodes and prefab overrides.
  void readCommon(const json& j, const std::string& ptr, PreparedNode& n) const {
    // A key that is absent leaves the default in `n`. readPrefabEntry must therefore ask the JSON
    // which keys were written before it copies anything from here.
    if (const json* tag = find(j, "tag")) {
      if (!tag->is_string()) fail(child(ptr, "tag"), "expected a text, found " + typeOf(*tag));
      n.tag = tag->get<std::string>();
    }
    // A layer name is looked up in the table as it stands now, so names added through
    // LayerNames::define must be there before a file that uses them is read.
    if (const json* layer = find(j, "layer")) n.layer = readLayer(*layer, child(ptr, "layer"));
    if (const json* active = find(j, "active")) {
      if (!active->is_boolean()) fail(child(ptr, "active"), "expected true/false, found " + typeOf(*active));
      n.active = active->get<bool>();
    }
    if (const json* t = find(j, "transform")) {
      std::string tp = child(ptr, "transform");
      checkKeys(*t, tp, {"position", "rotation", "scale"}, "a transform");
      if (const json* p = find(*t, "position")) n.position = readVector(*p, child(tp, "position"));
      if (const json* r = find(*t, "rotation")) n.rotation = readVector(*r, child(tp, "rotation"));
      if (const json* s = find(*t, "scale")) n.scale = readVector(*s, child(tp, "scale"));
    }
  }

  int readLayer(const json& j, const std::string& ptr) const {
    if (j.is_string()) {
      int l = LayerNames::find(j.get<std::string>());
      if (l < 0) fail(ptr, "unknown layer name " + inQuotes(j.get<std::string>()));
      return l;
    }
    int l = readInt(j, ptr);
    // Tested here because a layer written as a number does not pass through the name table.
    if (l < 0 || l > 31) fail(ptr, "a layer is 0 to 31, not " + std::to_string(l));
    return l;
  }

  // --- prefabs --------------------------------------------------------------------------------
  int readPrefabEntry(const json& j, const std::string& ptr, int parent) {
    checkKeys(j, ptr, {"prefab", "name", "tag", "layer", "active", "transform"}, "a prefab entry");
    std::string pp = child(ptr, "prefab");
    // This lookup needs the key to exist; readEntry has already made sure that it does.
    const json& ref = j["prefab"];
    if (!ref.is_string()) fail(pp, "expected the prefab's file name (a text), found " + typeOf(ref));
    std::string name = ref.get<std::string>();
    if (base_.empty()) fail(pp, "prefabs are found in the content folder, and none is known here");
    fs::path file;
    std::string why;
    // Resolved from base_, also for a prefab placed inside another prefab, so a name means the
    // same file wherever it is written.
    if (!ContentFolder::resolve(base_, name, file, why)) fail(pp, why);
    // "Ring" becomes "Ring.json" and "Ring.json" stays; "Ring.v2" has another extension, so it
    // becomes "Ring.v2.json".
    if (file.extension() != ".json") file += ".json";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) fail(pp, "no prefab file " + inQuotes(ContentFolder::displayName(file, base_)));
    fs::path canon = fs::weakly_canonical(file, ec);
    // Only files open at this moment are compared, so placing one prefab many times side by side
    // is fine. If a places b and b places a, the second a is found still open and the message
    // shows the chain "a -> b -> a". Canonical paths make two spellings of one file equal.
    for (const Included& f : files_)
      if (!f.canonical.empty() && f.canonical == canon) {
        std::string chain;
        for (const Included& g : files_) chain += g.display + " -> ";
        fail(pp, "a prefab that includes itself: " + chain + ContentFolder::displayName(file, base_));
      }
    // The top file is in the stack as well: with 32 files open this one still passes, being the
    // 32nd prefab.
    if (static_cast<int>(files_.size()) > kMaxPrefabDepth) fail(pp, "prefabs nested too deeply");
    std::string text;
    if (!readFile(file, text)) fail(pp, "cannot read the prefab file " + inQuotes(ContentFolder::displayName(file, base_)));

    // The placement's own values, checked in this file's context before entering the prefab.
    PreparedNode over;
    std::string overName;
    if (const json* n = find(j, "name")) overName = readName(*n, child(ptr, "name"));
    readCommon(j, ptr, over);

    // where(ptr) is evaluated before the push, so the placement is described in the file that
    // holds the entry. After it, errors name the prefab's file.
    files_.push_back({ContentFolder::displayName(file, base_), canon, where(ptr)});
    json doc = parse(text);
    int scope = newScope();
    // Passing `parent` hangs the prefab's root directly under the placing node; no extra node is
    // made for the entry.
    int rootIndex = readPrefabRoot(doc, scope, parent);
    files_.pop_back();

    // Taken only now, because reading the prefab grew out_.nodes and an earlier reference could be
    // dangling.
    PreparedNode& r = out_.nodes[static_cast<std::size_t>(rootIndex)];
    if (!overName.empty()) r.name = overName;
    // Copied only where the entry wrote the key. `over` holds defaults for the rest, and copying
    // its active = true, for example, would switch on a root that the prefab keeps off.
    if (j.contains("tag")) r.tag = over.tag;
    if (j.contains("layer")) r.layer = over.layer;
    if (j.contains("active")) r.active = over.active;
    if (const json* t = find(j, "transform")) {
      // Each part is replaced on its own: an entry that gives only "scale" keeps the prefab's
      // position and rotation.
      if (t->contains("position")) r.position = over.position;
      if (t->contains("rotation")) r.rotation = over.rotation;
      if (t->contains("scale")) r.scale = over.scale;
    }
    return rootIndex;
  }

  int readPrefabRoot(const json& doc, int scope, int parent = -1) {
    checkKeys(doc, "", {"root"}, "a prefab file");
    const json* root = find(doc, "root");
    if (!root) fail("", "a prefab file needs \"root\": { a node }");
    if (root->is_object() && root->contains("prefab"))
      fail("/root", "the root of a prefab file must be a node, not a prefab entry");
    int index = readNode(*root, "/root", parent, scope);
    // Happens before readPrefabEntry applies the placement's name, so the scope holds the name
    // written in this file.
    scopes_[static_cast<std::size_t>(scope)].tops.emplace_back(out_.nodes[static_cast<std::size_t>(index)].name, index);
    return index;
  }

  static bool readFile(const fs::path& file, std::string& text) {
    std::error_code ec;
    // The size is tested before anything is read; a size that cannot be determined also counts as
    // failure.
    if (fs::file_size(file, ec) > kMaxFileBytes || ec) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !in.bad();
  }

  // --- components -----------------------------------------------------------------------------
  void readComponent(const json& j, const std::string& ptr, int node, int scope) {
    if (!j.is_object()) fail(ptr, "expected a component (an object), found " + typeOf(j));
    const json* cls = find(j, "class");
    if (!cls) fail(ptr, "a component needs a \"class\"");
    if (!cls->is_string()) fail(child(ptr, "class"), "expected a class name (a text), found " + typeOf(*cls));
    const ClassInfo* info = ComponentRegistry::find(cls->get<std::string>());
    if (!info) fail(child(ptr, "class"), "unknown component class " + inQuotes(cls->get<std::string>()));
    // Refused while reading, so that build() is not asked to add a component of a class that has
    // no way to be created.
    if (!info->create) fail(child(ptr, "class"), "component class " + info->name + " cannot be created");
    readComponentBody(j, ptr, node, *info, scope);
  }

  void readComponentBody(const json& j, const std::string& ptr, int node, const ClassInfo& info, int scope) {
    PreparedComponent c;
    c.cls = &info;
    auto& comps = out_.nodes[static_cast<std::size_t>(node)].components;
    // The component is appended before its fields are read, so its index is settled and references
    // inside it can record where they belong.
    int compIndex = static_cast<int>(comps.size());
    comps.push_back(std::move(c));
    // Runs in the order of the JSON object, which nlohmann::json sorts by key. Fields are thus
    // stored, and later assigned, alphabetically and not as the file lists them.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      std::string fp = child(ptr, key);
      if (key == "class") continue;
      if (key == "enabled") {
        if (!it->is_boolean()) fail(fp, "expected true/false, found " + typeOf(*it));
        out_.nodes[static_cast<std::size_t>(node)].components[static_cast<std::size_t>(compIndex)].enabled = it->get<bool>();
        continue;
      }
      const FieldInfo* f = info.findField(key);
      if (!f) fail(fp, "unknown field " + inQuotes(key) + " of class " + info.name);
      PreparedField pf;
      pf.field = f;
      auto& fields = out_.nodes[static_cast<std::size_t>(node)].components[static_cast<std::size_t>(compIndex)].fields;
      // The index `pf` will have once it is appended below. readValue may store it in a pending
      // reference before that, so nothing else may be appended to `fields` in between.
      int fieldIndex = static_cast<int>(fields.size());
      Slot slot{node, compIndex, fieldIndex, -1, scope};
      if (f->kind() == FieldKind::Array) {
        if (!it->is_array()) fail(fp, "field " + key + " is an array, found " + typeOf(*it));
        // Sized first so that each element is read into its final place; an empty array stays a
        // field with no elements.
        pf.elements.resize(it->size());
        for (std::size_t i = 0; i < it->size(); ++i) {
          slot.element = static_cast<int>(i);
          readValue(*f->element, (*it)[i], child(fp, i), pf.elements[i], slot, key);
        }
      } else {
        readValue(f->value, *it, fp, pf.value, slot, key);
      }
      out_.nodes[static_cast<std::size_t>(node)].components[static_cast<std::size_t>(compIndex)].fields.push_back(
          std::move(pf));
    }
  }

  struct Slot {
    // Where a value will live, copied into a PendingRef if it turns out to be a reference.
    // `element` is -1 except inside an array.
    int node, component, field, element, scope;
  };

  void readValue(const ValueInfo& v, const json& j, const std::string& ptr, PreparedValue& out, const Slot& slot,
                 const std::string& fieldName) {
    // Throws through fail(), so the cases below may read the value right after the type test.
    auto expected = [&](const std::string& what) {
      fail(ptr, "field " + fieldName + " is " + what + ", found " + typeOf(j));
    };
    switch (v.kind) {
      case FieldKind::Float:
        out.f = readFloat(j, ptr, fieldName);
        // Both limits are inclusive, and the test runs on the value already narrowed to float.
        checkBounds(v, out.f, j, ptr, fieldName, "a number");
        break;
      case FieldKind::Int:
        out.i = readInt(j, ptr, fieldName);
        checkBounds(v, out.i, j, ptr, fieldName, "a whole number");
        break;
      case FieldKind::Bool:
        if (!j.is_boolean()) expected("true/false");
        out.i = j.get<bool>() ? 1 : 0;
        break;
      case FieldKind::String:
        if (!j.is_string()) expected("a text");
        out.s = j.get<std::string>();
        break;
      case FieldKind::Vector3: out.v = readVector(j, ptr, fieldName); break;
      case FieldKind::Color: out.c = readColor(j, ptr, fieldName); break;
      case FieldKind::Enum: out.i = readEnum(v, j, ptr, fieldName); break;
      case FieldKind::Asset:
        // Null leaves the name empty, the same result as writing "".
        if (j.is_null()) break;
        if (!j.is_string()) expected("an asset name (a text)");
        out.s = j.get<std::string>();
        // Only the form of the name is tested here; whether such an asset exists is not looked at.
        if (!out.s.empty() && !ContentFolder::isAssetName(out.s))
          fail(ptr, "asset name " + inQuotes(out.s) +
                        " is not plain names joined by \"/\" (letters, digits, \" _-.\", none starting with \".\")");
        break;
      case FieldKind::NodeRef:
      case FieldKind::ComponentRef: {
        // The place and the placement chain are captured now, while files_ still describes the
        // file being read.
        PendingRef r{slot.node, slot.component, slot.field, slot.element, v.kind == FieldKind::ComponentRef,
                     {}, {}, v.refClass, slot.scope, where(ptr), includedSuffix()};
        // Null queues nothing, so the value keeps node -1 and build() sets an empty reference.
        if (j.is_null()) break;
        if (v.kind == FieldKind::NodeRef) {
          if (!j.is_string()) expected("a node path (a text) or null");
          r.path = j.get<std::string>();
          // An empty text counts as null for a node reference, whereas a component reference must
          // have a path.
          if (r.path.empty()) break;
        } else {
          if (!j.is_object()) expected("a component reference {\"path\", \"class\"} or null");
          checkKeys(j, ptr, {"path", "class"}, "a component reference");
          const json* p = find(j, "path");
          if (!p || !p->is_string() || p->get<std::string>().empty())
            fail(child(ptr, "path"), "a component reference needs the node's \"path\" (a text)");
          r.path = p->get<std::string>();
          if (const json* c = find(j, "class")) {
            if (!c->is_string()) fail(child(ptr, "class"), "expected a class name (a text), found " + typeOf(*c));
            r.className = c->get<std::string>();
          }
        }
        // Only queued: the target may be a node further down the file that has not been read yet.
        refs_.push_back(std::move(r));
        break;
      }
      case FieldKind::Array: fail(ptr, "arrays of arrays are not field values"); break;
    }
  }

  // A count beyond what its class can use would be honoured at start, whatever it costs.
  void checkBounds(const ValueInfo& v, double value, const json& j, const std::string& ptr, const std::string& fieldName,
                   const char* what) const {
    if (value >= v.minValue && value <= v.maxValue) return;
    auto text = [](double d) {
      // Whole limits below 1e15 are printed as integers, so a message says "from 0 to 10" and not
      // "from 0.0 to 10.0".
      json n = d == std::floor(d) && std::fabs(d) < 1e15 ? json(static_cast<long long>(d)) : json(d);
      return n.dump();
    };
    fail(ptr, "field " + fieldName + " is " + what + " from " + text(v.minValue) + " to " + text(v.maxValue) + ", found " +
                  j.dump());
  }

  float readFloat(const json& j, const std::string& ptr, const std::string& fieldName = {}) const {
    // An empty fieldName means that the value is no class field of its own, such as a transform
    // part or one number of a vector; the message then starts with "expected".
    if (!j.is_number()) fail(ptr, (fieldName.empty() ? "expected" : "field " + fieldName + " is") + std::string(" a number, found ") + typeOf(j));
    double d = j.get<double>();
    // Tested before narrowing, as converting a double outside float's range is undefined. 1e39 is
    // a valid double but is refused here.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      fail(ptr, "the number " + j.dump() + " is too large");
    return static_cast<float>(d);
  }

  int readInt(const json& j, const std::string& ptr, const std::string& fieldName = {}) const {
    std::string lead = fieldName.empty() ? "expected" : "field " + fieldName + " is";
    if (!j.is_number()) fail(ptr, lead + " a whole number, found " + typeOf(j));
    // A double holds each 32-bit integer exactly, so the range test below is exact at both ends.
    double d = j.get<double>();
    // A fraction of zero is accepted: 3.0 reads as 3, while 3.5 is refused.
    if (j.is_number_float() && d != std::floor(d)) fail(ptr, lead + " a whole number, found " + j.dump());
    if (d < static_cast<double>(std::numeric_limits<int>::min()) || d > static_cast<double>(std::numeric_limits<int>::max()))
      fail(ptr, "the number " + j.dump() + " does not fit in 32 bits");
    // Tested before is_number_integer, which is true for unsigned numbers as well. The parser
    // stores 5 as unsigned and -5 as signed.
    if (j.is_number_unsigned()) return static_cast<int>(j.get<unsigned long long>());
    if (j.is_number_integer()) return static_cast<int>(j.get<long long>());
    return static_cast<int>(d);
  }

  Vector3 readVector(const json& j, const std::string& ptr, const std::string& fieldName = {}) const {
    if (!j.is_array() || j.size() != 3)
      fail(ptr, (fieldName.empty() ? "expected" : "field " + fieldName + " is") + std::string(" a vector [x, y, z], found ") +
                    (j.is_array() ? "an array of " + std::to_string(j.size()) : typeOf(j)));
    // Each part extends the pointer, so a bad y of a position is reported at ".../position/1".
    return {readFloat(j[0], child(ptr, 0)), readFloat(j[1], child(ptr, 1)), readFloat(j[2], child(ptr, 2))};
  }

  Color readColor(const json& j, const std::string& ptr, const std::string& fieldName) const {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      Color c;
      if (!Color::fromHex(s, c)) fail(ptr, "field " + fieldName + " is a colour \"#rrggbb\" or \"#rrggbbaa\", found " + inQuotes(s));
      return c;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
      fail(ptr, "field " + fieldName + " is a colour [r, g, b] or [r, g, b, a], found " +
                    (j.is_array() ? "an array of " + std::to_string(j.size()) : typeOf(j)));
    Color c;
    c.r = readFloat(j[0], child(ptr, 0));
    c.g = readFloat(j[1], child(ptr, 1));
    c.b = readFloat(j[2], child(ptr, 2));
    // With three numbers the alpha keeps the default of Color. The parts are not clamped, so
    // values above 1 pass through.
    if (j.size() == 4) c.a = readFloat(j[3], child(ptr, 3));
    return c;
  }

  int readEnum(const ValueInfo& v, const json& j, const std::string& ptr, const std::string& fieldName) const {
    // No list of names exists to check against, so a whole number that fits in 32 bits is taken as
    // it is.
    if (v.enumNames.empty()) return readInt(j, ptr, fieldName);  // an enumeration declared without names
    std::string names;
    // Collected up front because both messages below list the choices.
    for (const auto& [n, value] : v.enumNames) names += (names.empty() ? "" : ", ") + n;
    if (!j.is_string()) fail(ptr, "field " + fieldName + " is one of " + names + ", found " + typeOf(j));
    std::string s = j.get<std::string>();
    // The match is exact, so upper and lower case matter.
    for (const auto& [n, value] : v.enumNames)
      if (n == s) return value;
    fail(ptr, "field " + fieldName + " has no value " + inQuotes(s) + " (one of " + names + ")");
  }

  // --- references -----------------------------------------------------------------------------
  // Paths are resolved through indexes built once all nodes are known, so a file with many
  // references reads in linear time.
  struct ChildKey {
    // The name is a view of the string in out_.nodes, so nodes must not be added, moved or renamed
    // once the index is built.
    int parent;
    std::string_view name;
    bool operator==(const ChildKey&) const = default;
  };
  struct ChildKeyHash {
    std::size_t operator()(const ChildKey& k) const {
      // std::hash<int> may return the number itself; multiplying spreads neighbouring parent
      // indexes over the 64 bits before they are mixed with the name.
      return std::hash<std::string_view>{}(k.name) ^ (std::hash<int>{}(k.parent) * 0x9E3779B97F4A7C15ull);
    }
  };
  struct ScopeIndex {
    std::unordered_map<std::string_view, int> byName;  // the first top of each name
    std::unordered_set<int> members;
  };

  void buildIndexes() {
    children_.reserve(out_.nodes.size());
    // emplace keeps the entry already there, so among siblings of one name the earliest wins: with
    // "Wheel" at nodes 3 and 5 a path finds 3. The names are final here, so a placed prefab's root
    // is found under the name from its placement.
    for (std::size_t i = 0; i < out_.nodes.size(); ++i)
      children_.emplace(ChildKey{out_.nodes[i].parent, out_.nodes[i].name}, static_cast<int>(i));
    scopeIndex_.resize(scopes_.size());
    for (std::size_t s = 0; s < scopes_.size(); ++s)
      for (const auto& [n, idx] : scopes_[s].tops) {
        // The first top node of a name wins here too. `members` still takes in the later ones, so
        // ".." stops at them as well.
        scopeIndex_[s].byName.emplace(n, idx);
        scopeIndex_[s].members.insert(idx);
      }
  }

  int findChildNamed(int parent, std::string_view name) const {
    auto it = children_.find(ChildKey{parent, name});
    // A miss gives -1, which resolvePath turns into a message naming the step that failed.
    return it == children_.end() ? -1 : it->second;
  }

  int findTopNamed(int scope, std::string_view name) const {
    const auto& byName = scopeIndex_[static_cast<std::size_t>(scope)].byName;
    auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
  }

  // Needed because the root of a placed prefab has an ordinary parent in another file; the parent
  // index alone would not show where its own file ends.
  bool isTopOf(int scope, int node) const { return scopeIndex_[static_cast<std::size_t>(scope)].members.count(node) > 0; }

  /// The node a path names, or a reason.
  int resolvePath(const PendingRef& r, std::string& why) const {
    std::string_view path = r.path;
    // A relative path starts at the node that holds the component, not at that node's parent.
    int at = r.owner;
    bool absolute = !path.empty() && path.front() == '/';
    if (absolute) {
      path.remove_prefix(1);
      // Kept apart from -1, which means that no node was found.
      at = -2;  // above the file's top nodes
    }
    std::size_t from = 0;
    // After the last step `from` is one past the size, which ends the loop. "A/" leaves it equal
    // to the size instead, so the empty step after the slash is visited and refused; a lone "/"
    // fails the same way.
    while (from <= path.size()) {
      std::size_t end = path.find('/', from);
      std::string_view step = path.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
      from = end == std::string_view::npos ? path.size() + 1 : end + 1;
      if (step.empty()) {
        why = "the path " + inQuotes(r.path) + " has an empty step";
        return -1;
      }
      if (step == ".") {
        if (at == -2) {
          why = "the path " + inQuotes(r.path) + " names no node";
          return -1;
        }
        continue;
      }
      if (step == "..") {
        if (at == -2) {
          why = "the path " + inQuotes(r.path) + " leads out of its file";
          return -1;
        }
        // Going up from a top node leads above the file's tops and not into the file that placed
        // it. "../Other" from a top node therefore reaches a top node of the same file, and one
        // more ".." is refused.
        at = isTopOf(r.scope, at) ? -2 : out_.nodes[static_cast<std::size_t>(at)].parent;
        continue;
      }
      int next = -1;
      if (at == -2) {
        next = findTopNamed(r.scope, step);
      } else {
        // Children are looked up across the whole tree, so a scene's path may step down into a
        // prefab it places, as in "/Ring/Rim".
        next = findChildNamed(at, step);
      }
      if (next < 0) {
        why = "no node at the path " + inQuotes(r.path) + " (nothing named " + inQuotes(step) + " there)";
        return -1;
      }
      at = next;
    }
    // Reached by a path such as "/A/..", which ends above the top nodes.
    if (at == -2) {
      why = "the path " + inQuotes(r.path) + " names no node";
      return -1;
    }
    return at;
  }

  static bool isA(const ClassInfo* c, std::string_view name) {
    // Starts at the class itself, so a class counts as its own kind, and then climbs the bases by
    // name.
    for (; c; c = c->base)
      if (c->name == name) return true;
    return false;
  }

  void resolveRefs() {
    // The indexes are built once, after the last node has been read, and skipped for a file
    // without references.
    if (!refs_.empty()) buildIndexes();
    for (const PendingRef& r : refs_) {
      std::string why;
      int target = resolvePath(r, why);
      if (target < 0) throw Failure{r.where + ": " + why + r.suffix};
      PreparedComponent& owner =
          out_.nodes[static_cast<std::size_t>(r.owner)].components[static_cast<std::size_t>(r.component)];
      PreparedField& f = owner.fields[static_cast<std::size_t>(r.field)];
      // The same slot that readValue filled; its node and component are still -1 at this point.
      PreparedValue& v = r.element < 0 ? f.value : f.elements[static_cast<std::size_t>(r.element)];
      v.node = target;
      if (!r.toComponent) continue;
      // A written class narrows the search; without one, a component of the field's own class or a
      // class derived from it will do.
      std::string want = r.className.empty() ? r.refClass : r.className;
      if (!r.className.empty()) {
        const ClassInfo* named = ComponentRegistry::find(r.className);
        if (!named) throw Failure{r.where + "/class: unknown component class " + inQuotes(r.className) + r.suffix};
        // build() hands the component to the field without testing its class, so a class that does
        // not fit the field has to be refused here.
        if (!isA(named, r.refClass))
          throw Failure{r.where + "/class: class " + r.className + " is not a " + r.refClass + r.suffix};
      }
      const auto& comps = out_.nodes[static_cast<std::size_t>(target)].components;
      // The first match ends the loop, so of two fitting components on one node the later one is
      // not reached. The order is the one readNode made, with the visual in front.
      for (std::size_t i = 0; i < comps.size() && v.component < 0; ++i)
        if (isA(comps[i].cls, want)) v.component = static_cast<int>(i);
      if (v.component < 0)
        throw Failure{r.where + ": the node at " + inQuotes(r.path) + " has no " + want + " component" + r.suffix};
    }
  }

  PreparedScene& out_;
  int depth_ = 0;
  fs::path root_;
  // The folder that prefab names are resolved in and that messages show prefab paths relative to;
  // set once by readTop.
  fs::path base_;
  // A stack of the files being read, the top file first. Messages, the self-inclusion check and
  // the depth limit all work from it.
  std::vector<Included> files_;
  std::vector<Scope> scopes_;
  std::vector<PendingRef> refs_;
  // Maps a parent index and a name to a node; filled by buildIndexes and only read afterwards.
  std::unordered_map<ChildKey, int, ChildKeyHash> children_;
  std::vector<ScopeIndex> scopeIndex_;
};

std::shared_ptr<const PreparedScene> readImpl(std::string_view text, const std::string& display, const fs::path& file,
                                              SceneFiles::Kind kind, const fs::path& contentRoot) {
  auto out = std::make_shared<PreparedScene>();
  out->file = display;
  try {
    // The nodes are appended straight to the result, which is why both handlers below clear them:
    // a result with an error holds no partial tree.
    Reader(*out, contentRoot).readTop(text, display, file, kind);
  } catch (const Failure& f) {
    out->nodes.clear();
    out->error = f.message;
  } catch (const std::exception& e) {
    out->nodes.clear();
    // Other standard exceptions, such as running out of memory, also end up as the file's error,
    // so a caller has only `error` to check.
    out->error = display + ": " + e.what();
  }
  return out;
}

}  // namespace

std::shared_ptr<const PreparedScene> SceneFiles::read(const fs::path& file, Kind kind, const fs::path& contentRoot) {
  std::string display = ContentFolder::displayName(file, contentRoot);
  std::error_code ec;
  // A folder is reported this way too, since only regular files count.
  if (!fs::is_regular_file(file, ec)) {
    auto out = std::make_shared<PreparedScene>();
    out->file = display;
    out->error = display + ": no such file";
    return out;
  }
  if (fs::file_size(file, ec) > kMaxFileBytes) {
    auto out = std::make_shared<PreparedScene>();
    out->file = display;
    out->error = display + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MB, not a scene file";
    return out;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  // The stream is in a failed state if the file could not be opened. An empty file passes and gets
  // the parser's message instead.
  if (!in) {
    auto out = std::make_shared<PreparedScene>();
    out->file = display;
    out->error = display + ": cannot be read";
    return out;
  }
  return readImpl(ss.str(), display, file, kind, contentRoot);
}

std::shared_ptr<const PreparedScene> SceneFiles::readText(std::string_view text, const std::string& displayName,
                                                          Kind kind, const fs::path& contentRoot) {
  // The text has no path of its own, so prefabs in it are found only through contentRoot, and the
  // self-inclusion check skips this top entry.
  return readImpl(text, displayName, {}, kind, contentRoot);
}

}  // namespace engine
