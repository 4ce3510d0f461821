// The name-label grammar: labels `_word_` and parameters `_key:value_` in node names.
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/log/Log.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {
// Reads labels and parameters out of node names and lists the parts of a name that look like
// either. The Find functions cut out the text between a prefix and a suffix and convert it, their
// IgnoreCase forms lower the inputs first, and the Replace functions build the prefix from a key
// and fall back to a default. While an assembly trace is present, successful lookups mark the
// offset where they matched. The token list reports offsets in the same terms, so the two can be
// compared to find tokens that no lookup used.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Locates the value between `prefix` and the next `suffix`; a prefix at position 0 does not count.
bool locate(std::string_view s, std::string_view prefix, std::string_view suffix, std::string_view& value) {
  // For "wing_key:1.5_" with prefix "_key:" and suffix "_", a is 4, start is 9 and b is 12, so the
  // value is the three characters "1.5". An empty value, as in "wing_key:_", is still found.
  std::size_t a = s.find(prefix);
  // Just the first occurrence is tried, so a name that begins with the prefix gives false even if
  // the prefix appears again later.
  if (a == std::string_view::npos || a < 1) return false;
  std::size_t start = a + prefix.size();
  std::size_t b = s.find(suffix, start);
  if (b == std::string_view::npos || b < 1) return false;
  // The value is a view into s, not a copy, and is valid only as long as the text behind s.
  value = s.substr(start, b - start);
  if (GAircraft::assemblyTrace) GAircraft::assemblyTrace->mark(static_cast<int>(a));
  return true;
}

// A fixed "." decimal parse of the whole text (surrounding blanks and a leading '+' allowed);
// anything else, and non-finite results, read 0 and give false.
bool parseNumber(std::string_view v, float& out) {
  out = 0.0f;
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  // One sign only: "+-1" and "++1" are not numbers.
  if (!v.empty() && v.front() == '+') {
    // std::from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
    v.remove_prefix(1);
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) return false;
  }
  if (v.empty()) return false;
  float parsed = 0.0f;
  // std::from_chars ignores the locale, so the decimal separator is the same on every machine. It
  // stops at the first character it can't use, hence the test on end: "1.5m" parses as 1.5 but is
  // refused. It also accepts "inf" and "nan", which the isfinite test turns away.
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed, std::chars_format::general);
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(parsed)) return false;
  out = parsed;
  return true;
}

// The key of a prefix "_key:" as a note names it.
std::string_view keyOf(std::string_view prefix) {
  // "_key:" becomes "key"; a prefix without these characters passes through unchanged.
  if (!prefix.empty() && prefix.front() == '_') prefix.remove_prefix(1);
  if (!prefix.empty() && prefix.back() == ':') prefix.remove_suffix(1);
  return prefix;
}

std::string diagnostic(std::string_view name, std::string_view id, std::string_view value) {
  std::string line = "    ";
  line.append(name).append(" ").append(id).append(" is [").append(value).append("]");
  return line;
}
}  // namespace

// std::to_chars gives the shortest text that reads back as the same float, without regard to
// locale, so 1.5 becomes "1.5". The buffer is not null-terminated, which is why the string is
// built from the two pointers.
std::string GAircraft::floatText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Unlike a parameter, a label counts at position 0 as well. The comparison is case-sensitive, so
// callers who want otherwise must lower the name first.
bool GAircraft::hasLabel(std::string_view s, std::string_view label) {
  std::size_t at = s.find(label);
  if (at == std::string_view::npos) return false;
  // The search resumes one character on, not after the whole label, because neighbours may share
  // an underscore: "_up_up_" is marked at 0 and at 3. Without a trace the first match is enough.
  if (assemblyTrace)
    for (; at != std::string_view::npos; at = s.find(label, at + 1)) assemblyTrace->mark(static_cast<int>(at));
  return true;
}

bool GAircraft::FindIsSet(std::string_view s, std::string_view prefix, std::string_view suffix) {
  std::string_view v;
  return locate(s, prefix, suffix, v);
}

// The result says whether the parameter is present, not whether it is a valid number.
// "wing_key:abc_" gives true with a value of 0, while an absent key gives false, also with 0.
bool GAircraft::FindFloat(std::string_view s, std::string_view prefix, std::string_view suffix, float& value) {
  std::string_view v;
  if (!locate(s, prefix, suffix, v)) {
    value = 0.0f;
    return false;
  }
  // parseNumber has to stand first in the condition: it writes value, and would be skipped without
  // a trace if the order were reversed.
  if (!parseNumber(v, value) && GAircraft::assemblyTrace)
    GAircraft::assemblyTrace->note("_" + std::string(keyOf(prefix)) + ":" + std::string(v) +
                                   "_: not a number (or out of range), read as 0 (write numbers like -1.5 or 2e3)");
  return true;
}

bool GAircraft::FindString(std::string_view s, std::string_view prefix, std::string_view suffix, std::string& value) {
  std::string_view v;
  if (!locate(s, prefix, suffix, v)) {
    value.clear();
    return false;
  }
  value.assign(v);
  return true;
}

// An absent parameter sets value to false, since FindString clears the text. The value is lowered
// before comparison even here, so "True" is accepted although the prefix must match in case.
bool GAircraft::FindBool(std::string_view s, std::string_view prefix, std::string_view suffix, bool& value) {
  std::string text;
  bool found = FindString(s, prefix, suffix, text);
  text = lower(text);
  value = text == "true" || text == "1" || text == "enabled";
  if (found && !value && text != "false" && text != "0" && text != "disabled" && assemblyTrace)
    assemblyTrace->note("_" + std::string(keyOf(prefix)) + ":" + text +
                        "_: not a boolean, read as false (true, 1 or enabled; false or 0)");
  return found;
}

// The lowered copies are temporaries that live until the full call has returned, so the views
// passed on stay valid. Lowering works byte by byte and keeps the length, so marked offsets also
// fit the original name.
bool GAircraft::FindIsSetIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix) {
  return FindIsSet(lower(s), lower(prefix), lower(suffix));
}

bool GAircraft::FindFloatIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix,
                                    float& value) {
  return FindFloat(lower(s), lower(prefix), lower(suffix), value);
}

// The returned value is lowered too, because it is cut from the lowered name: "wing_key:ABC_"
// gives "abc".
bool GAircraft::FindStringIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix,
                                     std::string& value) {
  return FindString(lower(s), lower(prefix), lower(suffix), value);
}

bool GAircraft::FindBoolIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix,
                                   bool& value) {
  return FindBool(lower(s), lower(prefix), lower(suffix), value);
}

bool GAircraft::ReplaceIsSetIgnoreCase(std::string_view s, std::string_view id) {
  std::string prefix = "_";
  prefix.append(id).append(":");
  return FindIsSetIgnoreCase(s, prefix, "_");
}

// The default applies only if the key is absent; a key with an unreadable number returns 0. The
// diagnostic goes through the singleton and is left out when there is none.
float GAircraft::ReplaceFloatIgnoreCase(std::string_view s, std::string_view id, float defaultvalue) {
  std::string prefix = "_";
  prefix.append(id).append(":");
  float v = 0.0f;
  if (!FindFloatIgnoreCase(s, prefix, "_", v)) return defaultvalue;
  if (GAircraft* g = singleton.get()) g->log(diagnostic(s, id, floatText(v)));
  return v;
}

std::string GAircraft::ReplaceStringIgnoreCase(std::string_view s, std::string_view id, std::string_view defaultvalue) {
  std::string prefix = "_";
  prefix.append(id).append(":");
  std::string v;
  if (!FindStringIgnoreCase(s, prefix, "_", v)) return std::string(defaultvalue);
  if (GAircraft* g = singleton.get()) g->log(diagnostic(s, id, v));
  return v;
}

// The diagnostic is logged on this aircraft, not through the singleton as in the float and string
// forms. An unrecognised word returns false, not the default.
bool GAircraft::ReplaceBoolIgnoreCase(std::string_view s, std::string_view id, bool defaultvalue) {
  std::string prefix = "_";
  prefix.append(id).append(":");
  bool v = false;
  if (!FindBoolIgnoreCase(s, prefix, "_", v)) return defaultvalue;
  log(diagnostic(s, id, v ? "true" : "false"));
  return v;
}

// The result tells whether the line was written, which depends on globalDebugNodes alone.
bool GAircraft::log(std::string_view msg) const {
  if (!globalDebugNodes) return false;
  engine::Log::info(msg);
  return true;
}

// The list is built on the first call and shared afterwards. Its entries are lower case, so a name
// must be lowered before being compared with them.
const std::vector<std::string>& kitLabels() {
  static const std::vector<std::string> labels = {
      "_surface_",       "_hide_",          "_nolift_",        "_laminarflow_",  "_laminarflowx_",
      "_laminarflowy_",  "_laminarflowz_",  "_debug_",         "_pivot_",        "_pivotforward_",
      "_pivotfwd_",      "_pivotup_",       "_pivotright_",    "_pivot:forward_", "_pivot:fwd_",
      "_pivot:up_",      "_pivot:right_",   "_forward_",       "_fwd_",          "_up_",
      "_right_",         "_enginelospeed_", "_enginehispeed_", "_camera_",       "_fixedcamera_",
      "_drive_",         "_engine_",        "_center_",        "_trail_"};
  return labels;
}

std::vector<NameToken> labelLikeTokens(const std::string& name) {
  std::vector<NameToken> out;
  // Needs a letter or digit before the colon: "key:" qualifies even without a value, while ":5"
  // and "-:5" do not.
  auto isParameter = [](std::string_view body) {
    std::size_t colon = body.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i)
      if (std::isalnum(static_cast<unsigned char>(body[i]))) return true;
    return false;
  };
  // Digits are allowed but at least one letter is required, so "left2" is a word while "001" and
  // an empty body are not.
  auto isWord = [](std::string_view body) {
    bool letter = false;
    for (char c : body) {
      if (!std::isalnum(static_cast<unsigned char>(c))) return false;
      letter = letter || std::isalpha(static_cast<unsigned char>(c));
    }
    return letter;
  };
  std::size_t a = name.find('_');
  while (a != std::string::npos) {
    std::size_t b = name.find('_', a + 1);
    if (b == std::string::npos) {
      // The rest of the name after the last underscore: a parameter, or a part label, that lost
      // its closing underscore.
      std::string_view rest(name.data() + a + 1, name.size() - a - 1);
      bool parameter = isParameter(rest);
      bool label = false;
      if (!parameter && isWord(rest)) {
        // Ordinary names often end in an underscore and a word, so just these part labels are
        // reported as unclosed: "wing_pivot" is listed, "wing_left" is not.
        const std::string token = "_" + lower(rest) + "_";
        for (const char* l : {"_surface_", "_pivot_", "_drive_", "_engine_", "_center_", "_trail_", "_camera_",
                              "_fixedcamera_", "_enginelospeed_", "_enginehispeed_", "_hide_", "_nolift_"})
          label = label || token == l;
      }
      if (parameter || label) out.push_back({static_cast<int>(a), name.substr(a), parameter, true});
      break;
    }
    std::string_view body(name.data() + a + 1, b - a - 1);
    // The parameter test comes first, so a label with a colon, such as "_pivot:up_", is listed as
    // a parameter.
    const bool parameter = isParameter(body);
    if (parameter || (body.find(':') == std::string_view::npos && isWord(body)))
      out.push_back({static_cast<int>(a), name.substr(a, b - a + 1), parameter, false});
    // The closing underscore also opens the next token: "wing_pivot_up_" yields "_pivot_" at 4 and
    // "_up_" at 10. The last underscore then has an empty rest and adds nothing.
    a = b;
  }
  return out;
}

}  // namespace kit
