// `airborne prefs`: look at and mend the preference store of a data folder.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"

namespace app {
namespace {

using engine::Prefs;

// The words match the flags --int, --float and --text, so a type seen in a list can be given back
// to set.
const char* typeName(Prefs::Type t) {
  switch (t) {
    case Prefs::Type::Int: return "int";
    case Prefs::Type::Float: return "float";
    case Prefs::Type::String: return "text";
  }
  return "?";
}

// Texts come out as quoted JSON strings, which keeps the text "5" apart from the int 5 and puts a
// line break on one line as \n.
std::string shown(const Prefs::Entry& e) {
  switch (e.type) {
    case Prefs::Type::Int: return std::to_string(e.intValue);
    case Prefs::Type::Float: {
      char buf[32];
      // Without a precision, to_chars writes the shortest digits that read back as the same float,
      // so 0.1f shows as 0.1. It writes no terminating zero, hence the string built from the two
      // pointers.
      auto r = std::to_chars(buf, buf + sizeof buf, e.floatValue);
      return std::string(buf, r.ptr);
    }
    // Another program may have stored bytes that are not UTF-8: shown replaced, never thrown on.
    case Prefs::Type::String: return nlohmann::json(e.stringValue).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return {};
}

/// A key as typed, or quoted when it could not be told apart in a list line.
std::string shownKey(const std::string& key) {
  // A key holding " = " would make the line ambiguous, spaces at the ends would be invisible, and
  // a leading quote would look like a key that had been quoted.
  bool plain = !key.empty() && key.front() != ' ' && key.back() != ' ' && key.find(" = ") == std::string::npos &&
               key.front() != '"';
  // The bytes are read as unsigned so that those of UTF-8 letters, 0x80 and above, count as plain;
  // as a signed char they would be negative and fall below 0x20.
  for (unsigned char c : key) plain = plain && c >= 0x20 && c != 0x7f;
  return plain ? key : nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The pointer leads into the caller's vector and is good only as long as that vector lives
// unchanged. An absent key gives null.
const Prefs::Entry* findEntry(const std::vector<Prefs::Entry>& all, const std::string& key) {
  for (const Prefs::Entry& e : all)
    if (e.key == key) return &e;
  return nullptr;
}

// The whole text must be used up, so "12a" is refused although from_chars has by then stored 12 in
// out; callers must not use out after a false. A number beyond the range of int is refused through
// ec.
bool parseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

/// Decimal only, as the game writes numbers: no spaces, no "+", no hexadecimal, no "inf".
bool isDecimal(const std::string& s) {
  // Walks the text once: sign, digits, point, digits, exponent. "-.5", "5." and "1e-3" pass; "-",
  // ".", "1e" and "+1" do not.
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t whole = digits(), fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    fraction = digits();
  }
  // Digits may be missing on one side of the point but not on both.
  if (whole + fraction == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

bool isWholeNumber(const std::string& s) {
  // The minus is skipped only if something follows it, so a lone "-" fails in the loop below. The
  // size of the number is not judged: 99999999999 passes here and fails in parseInt, and set uses
  // that difference to recognise an overflow.
  std::size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

bool parseFloat(const std::string& s, float& out) {
  // strtof alone would also accept leading spaces, hexadecimal, "inf" and "nan".
  if (!isDecimal(s)) return false;
  out = std::strtof(s.c_str(), nullptr);
  return std::isfinite(out);  // too small a number reads as 0 or nearly, too large one is refused
}

// Returns the exit code for bad usage, so that a caller can report and leave in one statement.
int usage(std::ostream& err, const std::string& why) {
  err << "airborne prefs: " << why << "\n\n"
      << "usage:\n"
      << "  airborne prefs list [--data-dir DIR]\n"
      << "  airborne prefs get KEY [--data-dir DIR]\n"
      << "  airborne prefs set KEY VALUE [--int | --float | --text] [--data-dir DIR]\n"
      << "  airborne prefs reset [--data-dir DIR]\n"
      << "A value's type is the flag's, else the stored key's, else the game's for its keys, else a\n"
      << "whole number is an int, another number a float and anything else a text.\n";
  return 2;
}

}  // namespace

int prefsCommand(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine cl(args, {"data-dir"}, {"int", "float", "text"});
  if (!cl.ok()) return usage(err, cl.error());
  const auto& words = cl.positional();
  if (words.empty()) return usage(err, "say what to do: list, get, set or reset");
  const std::string& verb = words[0];
  // The number of words expected, the verb included; 0 marks an unknown verb.
  std::size_t want = verb == "list" || verb == "reset" ? 1 : verb == "get" ? 2 : verb == "set" ? 3 : 0;
  if (want == 0) return usage(err, "unknown action \"" + verb + "\"");
  if (words.size() != want)
    return usage(err, verb + " takes " + (want == 1 ? "no word" : want == 2 ? "a KEY" : "a KEY and a VALUE") +
                          " after it");
  int typeFlags = cl.has("int") + cl.has("float") + cl.has("text");
  if (typeFlags > 1) return usage(err, "give one of --int, --float and --text");
  if (typeFlags && verb != "set") return usage(err, "--int, --float and --text go with set");

  Prefs::setDataDir(cl.value("data-dir").value_or(""));
  // The store's own lines (a damaged file moved aside) are shown once, as this command's.
  bool echo = engine::Log::echo();
  // Muted while the store opens, then the lines added since before are printed under this
  // command's name. That happens ahead of the check of opened, so a failed open still shows what
  // the log said.
  engine::Log::setEcho(false);
  std::size_t before = engine::Log::lines().size();
  bool opened = Prefs::open();
  engine::Log::setEcho(echo);
  const auto& lines = engine::Log::lines();
  for (std::size_t i = before; i < lines.size(); ++i) err << "airborne prefs: " << lines[i].text << "\n";
  if (!opened) return 1;
  // A snapshot taken before any change: reset counts its keys from it, get looks in it, and set
  // takes the stored type from it.
  std::vector<Prefs::Entry> all = Prefs::entries();

  if (verb == "list") {
    out << "# " << Prefs::storePath().string() << ": " << all.size() << (all.size() == 1 ? " key" : " keys") << "\n";
    for (const Prefs::Entry& e : all) out << shownKey(e.key) << " = " << shown(e) << " (" << typeName(e.type) << ")\n";
    return 0;
  }
  if (verb == "reset") {
    if (!Prefs::deleteAll()) {
      err << "airborne prefs: the store could not be cleared\n";
      return 1;
    }
    // The count comes from the snapshot, as the store itself has just been cleared.
    out << "deleted " << all.size() << (all.size() == 1 ? " key" : " keys") << " from " << Prefs::storePath().string()
        << "\n";
    return 0;
  }
  const std::string& key = words[1];
  if (key.empty()) return usage(err, "a key cannot be empty");
  if (verb == "get") {
    const Prefs::Entry* e = findEntry(all, key);
    if (!e) {
      err << "airborne prefs: \"" << key << "\" is not stored; the game reads it as 0 or \"\"\n";
      return 1;
    }
    out << shown(*e) << "\n";
    return 0;
  }

  // set
  const std::string& text = words[2];
  // The type is settled in a fixed order: the flag, the type already stored, the type the game
  // uses, and last a guess from the text. A key therefore keeps its type unless a flag says
  // otherwise.
  Prefs::Type type = Prefs::Type::String;
  if (cl.has("int")) {
    type = Prefs::Type::Int;
  } else if (cl.has("float")) {
    type = Prefs::Type::Float;
  } else if (cl.has("text")) {
    type = Prefs::Type::String;
  } else if (const Prefs::Entry* e = findEntry(all, key)) {
    type = e->type;
  } else if (const game::PrefKeyInfo* k = game::findPrefKey(key)) {
    type = k->text ? Prefs::Type::String : Prefs::Type::Int;
  } else {
    int i;
    float f;
    // One rule for numbers: one that its type cannot hold is refused, never kept as a text unasked.
    if (isWholeNumber(text) && !parseInt(text, i))
      return usage(err, "\"" + text + "\" is a whole number beyond 32 bits; give --float or --text to keep it so");
    // Whole numbers that are too large have already returned above, so this catches those like
    // 1e39, which has the form of a decimal but overflows a float.
    if (isDecimal(text) && !parseInt(text, i) && !parseFloat(text, f))
      return usage(err, "\"" + text + "\" is a number beyond what a float holds; give --text to keep it as a text");
    // "12" becomes an int, "1.5" and "1e5" become floats, and "abc" becomes a text.
    type = parseInt(text, i) ? Prefs::Type::Int : parseFloat(text, f) ? Prefs::Type::Float : Prefs::Type::String;
  }
  bool ok = false;
  // The text is parsed again because the type may not come from the text: setting 1.5 on a key
  // stored as an int is refused here instead of changing the key's type.
  if (type == Prefs::Type::Int) {
    int v;
    if (!parseInt(text, v))
      return usage(err, "\"" + key + "\" holds a 32-bit whole number; \"" + text + "\" is not one");
    ok = Prefs::setInt(key, v);
  } else if (type == Prefs::Type::Float) {
    float v;
    if (!parseFloat(text, v)) return usage(err, "\"" + key + "\" holds a number; \"" + text + "\" is not a finite decimal number");
    ok = Prefs::setFloat(key, v);
  } else {
    ok = Prefs::setString(key, text);
  }
  if (!ok) {
    err << "airborne prefs: \"" << key << "\" could not be written\n";
    return 1;
  }
  // Reads the entries afresh, so the line shows what the store now holds and not what was typed.
  for (const Prefs::Entry& e : Prefs::entries())
    if (e.key == key) out << shownKey(e.key) << " = " << shown(e) << " (" << typeName(e.type) << ")\n";
  return 0;
}

}  // namespace app
