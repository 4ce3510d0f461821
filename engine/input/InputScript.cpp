/*
 * Turns a JSON input script into a checked list of events. Small helpers either return a checked
 * value or throw a Fault with the JSON pointer and the reason, and the one catch in parse turns
 * that into the error text, so checking stops at the first fault. The result is built in a local
 * script and handed over only once the whole document has passed, so a failed load leaves the
 * caller's script as it was.
 */
#include "engine/input/InputScript.h"

#include "engine/content/JsonReader.h"

#include <cmath>
#include <set>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

// Carries a helper's complaint up to parse, which catches it; an empty pointer is the document's
// root.
struct Fault {
  std::string pointer;
  std::string reason;
};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Makes a misspelt field an error instead of a silently ignored one. The names are copied into
// strings so that the lookup compares text, not the addresses of the literals.
void checkKeys(const json& obj, const std::string& ptr, std::initializer_list<const char*> allowed) {
  std::set<std::string> ok(allowed.begin(), allowed.end());
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (!ok.count(it.key())) throw Fault{ptr + "/" + it.key(), "unknown field " + inQuotes(it.key())};
}

const json& member(const json& obj, const std::string& ptr, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) throw Fault{ptr, std::string("missing field \"") + key + "\""};
  return *it;
}

// Both bounds are inclusive. The finite test is needed because NaN compares false with lo and hi
// and would otherwise pass the range check.
double number(const json& v, const std::string& ptr, double lo, double hi) {
  if (!v.is_number()) throw Fault{ptr, "expected a number"};
  double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) {
    std::ostringstream os;
    os << "number out of range [" << lo << ", " << hi << "]";
    throw Fault{ptr, os.str()};
  }
  return d;
}

const json& object(const json& v, const std::string& ptr) {
  if (!v.is_object()) throw Fault{ptr, "expected an object"};
  return v;
}

std::string text(const json& v, const std::string& ptr) {
  if (!v.is_string() || v.get<std::string>().empty()) throw Fault{ptr, "expected a non-empty text"};
  return v.get<std::string>();
}

// None is refused even when its name is known, because InputEvent uses it as the value for no key.
KeyCode keyOf(const json& v, const std::string& ptr) {
  std::string name = text(v, ptr);
  auto k = keyCodeFromName(name);
  if (!k || *k == KeyCode::None) throw Fault{ptr, "unknown key name " + inQuotes(name)};
  return *k;
}

Vector2 point(const json& obj, const std::string& ptr, double lo, double hi) {
  return {static_cast<float>(number(member(obj, ptr, "x"), ptr + "/x", lo, hi)),
          static_cast<float>(number(member(obj, ptr, "y"), ptr + "/y", lo, hi))};
}

constexpr double kMaxPixels = 100000.0;

// Fills only the fields of its own kind and leaves the rest at their defaults. The order matters:
// timing first, then the one action, then the check for unknown fields, which needs to know the
// action.
InputEvent parseEvent(const json& e, const std::string& ptr) {
  object(e, ptr);
  InputEvent ev;
  ev.pointer = ptr;
  bool hasT = e.contains("t"), hasFrame = e.contains("frame");
  // Equal flags mean that both or neither were given. Both cases are refused, so exactly one of
  // time and frame stays at -1.
  if (hasT == hasFrame) throw Fault{ptr, "give exactly one of \"t\" (seconds) and \"frame\""};
  if (hasT) ev.time = number(e["t"], ptr + "/t", 0.0, 1e7);
  if (hasFrame) {
    const json& f = e["frame"];
    if (!f.is_number_integer() || f.get<long long>() < 0) throw Fault{ptr + "/frame", "expected a frame number >= 0"};
    ev.frame = f.get<long long>();
  }
  static const char* kActions[] = {"keyDown", "keyUp", "keyPress", "axis", "stick", "touch", "accel", "mouse", "press", "ads"};
  const char* action = nullptr;
  // The loop goes on after the first match so that a second action is found and named rather than
  // dropped.
  for (const char* a : kActions) {
    if (!e.contains(a)) continue;
    if (action) throw Fault{ptr, std::string("one action per event: both \"") + action + "\" and \"" + a + "\""};
    action = a;
  }
  if (!action) throw Fault{ptr, "no action (keyDown, keyUp, keyPress, axis, stick, touch, accel, mouse, press or ads)"};
  std::string a = action;
  std::string ap = ptr + "/" + a;
  const json& v = e[a];
  checkKeys(e, ptr, {"t", "frame", action, "comment"});
  if (a == "keyDown" || a == "keyUp" || a == "keyPress") {
    ev.kind = a == "keyDown" ? InputEvent::Kind::KeyDown
                             : (a == "keyUp" ? InputEvent::Kind::KeyUp : InputEvent::Kind::KeyPress);
    ev.key = keyOf(v, ap);
  } else if (a == "axis") {
    ev.kind = InputEvent::Kind::Axis;
    object(v, ap);
    if (v.empty()) throw Fault{ap, "no axis given"};
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key().empty()) throw Fault{ap, "empty axis name"};
      ev.axes.emplace_back(it.key(), static_cast<float>(number(it.value(), ap + "/" + it.key(), -1.0, 1.0)));
    }
  } else if (a == "stick") {
    ev.kind = InputEvent::Kind::Stick;
    object(v, ap);
    checkKeys(v, ap, {"name", "x", "y"});
    ev.name = text(member(v, ap, "name"), ap + "/name");
    ev.position = point(v, ap, -1.0, 1.0);
  } else if (a == "touch") {
    ev.kind = InputEvent::Kind::Touch;
    object(v, ap);
    checkKeys(v, ap, {"id", "phase", "x", "y"});
    const json& id = member(v, ap, "id");
    // The range is tested as long long, before the narrowing to int; 4294967297 could otherwise
    // wrap to finger 1.
    if (!id.is_number_integer() || id.get<long long>() < 0 || id.get<long long>() > 1000)
      throw Fault{ap + "/id", "expected a finger id 0..1000"};
    ev.finger = id.get<int>();
    std::string phase = text(member(v, ap, "phase"), ap + "/phase");
    if (phase == "began") ev.phase = TouchPhase::Began;
    else if (phase == "moved") ev.phase = TouchPhase::Moved;
    else if (phase == "ended") ev.phase = TouchPhase::Ended;
    else if (phase == "canceled") ev.phase = TouchPhase::Canceled;
    else throw Fault{ap + "/phase", "unknown phase " + inQuotes(phase) + " (began, moved, ended, canceled)"};
    bool needsPoint = ev.phase == TouchPhase::Began || ev.phase == TouchPhase::Moved;
    // An end or cancel may leave out the position, but giving one coordinate makes the other
    // required.
    if (needsPoint || v.contains("x") || v.contains("y")) {
      ev.position = point(v, ap, -kMaxPixels, kMaxPixels);
      ev.hasPosition = true;
    }
  } else if (a == "accel") {
    ev.kind = InputEvent::Kind::Accel;
    if (!v.is_array() || v.size() != 3) throw Fault{ap, "expected [x, y, z] in units of g"};
    for (int i = 0; i < 3; ++i)
      ev.acceleration[i] = static_cast<float>(number(v[i], ap + "/" + std::to_string(i), -16.0, 16.0));
  } else if (a == "mouse") {
    ev.kind = InputEvent::Kind::Mouse;
    object(v, ap);
    checkKeys(v, ap, {"x", "y", "button", "down"});
    if (v.contains("x") || v.contains("y")) {
      ev.position = point(v, ap, -kMaxPixels, kMaxPixels);
      ev.hasPosition = true;
    }
    if (v.contains("button")) {
      const json& b = v["button"];
      if (!b.is_number_integer() || b.get<long long>() < 0 || b.get<long long>() > 2)
        throw Fault{ap + "/button", "expected a button 0..2"};
      ev.button = b.get<int>();
      const json& d = member(v, ap, "down");
      if (!d.is_boolean()) throw Fault{ap + "/down", "expected true or false"};
      ev.down = d.get<bool>();
    } else if (v.contains("down")) {
      throw Fault{ap, "\"down\" needs a \"button\""};
    }
    if (!ev.hasPosition && ev.button < 0) throw Fault{ap, "nothing to do: give x and y, or a button"};
  } else if (a == "ads") {
    ev.kind = InputEvent::Kind::Ads;
    std::string error;
    // parseFill reports pointer and reason as one text. It is split at the first ": " so that
    // parse can put the file name in front, as for other faults.
    if (!AdSettings::parseFill(v, ap, ev.ads, error)) {
      auto colon = error.find(": ");
      throw Fault{error.substr(0, colon), error.substr(colon + 2)};
    }
  } else {
    // Press is what remains of kActions, so a new name added there needs its own branch above or
    // it is parsed as a press.
    ev.kind = InputEvent::Kind::Press;
    object(v, ap);
    checkKeys(v, ap, {"node", "call", "component", "arg"});
    ev.node = text(member(v, ap, "node"), ap + "/node");
    ev.call = text(member(v, ap, "call"), ap + "/call");
    if (v.contains("component")) ev.component = text(v["component"], ap + "/component");
    if (v.contains("arg")) {
      const json& arg = v["arg"];
      // Integers are tested before other numbers because is_number accepts them too: 3 is kept as
      // an int, 3.0 as a float. The range check keeps the cast to int from overflowing.
      if (arg.is_boolean()) ev.arg = arg.get<bool>();
      else if (arg.is_number_integer()) ev.arg = static_cast<int>(number(arg, ap + "/arg", -2147483648.0, 2147483647.0));
      else if (arg.is_number()) ev.arg = static_cast<float>(number(arg, ap + "/arg", -1e30, 1e30));
      else if (arg.is_string()) ev.arg = arg.get<std::string>();
      else throw Fault{ap + "/arg", "expected a number, a boolean or a text"};
    }
  }
  return ev;
}

}  // namespace

bool InputScript::parse(const json& doc, const std::string& fileName, InputScript& out, std::string& error) {
  InputScript s;
  try {
    object(doc, "");
    checkKeys(doc, "", {"screen", "events", "comment"});
    if (doc.contains("screen")) {
      const json& sc = object(doc["screen"], "/screen");
      checkKeys(sc, "/screen", {"width", "height"});
      // A fraction is cut off, so 800.5 becomes 800. The lower bound of 1 keeps a given size from
      // becoming 0, which means leaving the screen alone.
      s.screenWidth = static_cast<int>(number(member(sc, "/screen", "width"), "/screen/width", 1, 16384));
      s.screenHeight = static_cast<int>(number(member(sc, "/screen", "height"), "/screen/height", 1, 16384));
    }
    const json& events = member(doc, "", "events");
    if (!events.is_array()) throw Fault{"/events", "expected an array"};
    if (events.size() > kMaxEvents)
      throw Fault{"/events", "more than " + std::to_string(kMaxEvents) + " events (" + std::to_string(events.size()) + ")"};
    s.events.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
      s.events.push_back(parseEvent(events[i], "/events/" + std::to_string(i)));
  } catch (const Fault& f) {
    // A bad time in the fourth event of run.json reads "run.json: /events/3/t: expected a number".
    error = fileName + ": " + (f.pointer.empty() ? "/" : f.pointer) + ": " + f.reason;
    return false;
  }
  out = std::move(s);
  return true;
}

bool InputScript::load(const std::string& path, InputScript& out, std::string& error) {
  json doc;
  if (!JsonReader::readFile(path, kMaxFileBytes, doc, error)) return false;
  return parse(doc, path, out, error);
}

}  // namespace engine
