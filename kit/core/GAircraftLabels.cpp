// The name-label grammar: labels `_word_` and parameters `_key:value_` in node names.
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/log/Log.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Locates the value between `prefix` and the next `suffix`; a prefix at position 0 does not count.
bool locate(std::string_view s, std::string_view prefix, std::string_view suffix, std::string_view& value) {
  std::size_t a = s.find(prefix);
  if (a == std::string_view::npos || a < 1) return false;
  std::size_t start = a + prefix.size();
  std::size_t b = s.find(suffix, start);
  if (b == std::string_view::npos || b < 1) return false;
  value = s.substr(start, b - start);
  if (GAircraft::assemblyTrace) GAircraft::assemblyTrace->mark(static_cast<int>(a));
  return true;
}

// A fixed "." decimal parse of the whole text (surrounding blanks and a leading '+' allowed);
// anything else, and non-finite results, read 0.
float parseNumber(std::string_view v) {
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.front() == '+') return 0.0f;
  float out = 0.0f;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, std::chars_format::general);
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(out)) return 0.0f;
  return out;
}

std::string diagnostic(std::string_view name, std::string_view id, std::string_view value) {
  std::string line = "    ";
  line.append(name).append(" ").append(id).append(" is [").append(value).append("]");
  return line;
}
}  // namespace

std::string GAircraft::floatText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool GAircraft::hasLabel(std::string_view s, std::string_view label) {
  std::size_t at = s.find(label);
  if (at == std::string_view::npos) return false;
  if (assemblyTrace)
    for (; at != std::string_view::npos; at = s.find(label, at + 1)) assemblyTrace->mark(static_cast<int>(at));
  return true;
}

bool GAircraft::FindIsSet(std::string_view s, std::string_view prefix, std::string_view suffix) {
  std::string_view v;
  return locate(s, prefix, suffix, v);
}

bool GAircraft::FindFloat(std::string_view s, std::string_view prefix, std::string_view suffix, float& value) {
  std::string_view v;
  if (!locate(s, prefix, suffix, v)) {
    value = 0.0f;
    return false;
  }
  value = parseNumber(v);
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

bool GAircraft::FindBool(std::string_view s, std::string_view prefix, std::string_view suffix, bool& value) {
  std::string text;
  bool found = FindString(s, prefix, suffix, text);
  text = lower(text);
  value = text == "true" || text == "1" || text == "enabled";
  return found;
}

bool GAircraft::FindIsSetIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix) {
  return FindIsSet(lower(s), lower(prefix), lower(suffix));
}

bool GAircraft::FindFloatIgnoreCase(std::string_view s, std::string_view prefix, std::string_view suffix,
                                    float& value) {
  return FindFloat(lower(s), lower(prefix), lower(suffix), value);
}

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

bool GAircraft::ReplaceBoolIgnoreCase(std::string_view s, std::string_view id, bool defaultvalue) {
  std::string prefix = "_";
  prefix.append(id).append(":");
  bool v = false;
  if (!FindBoolIgnoreCase(s, prefix, "_", v)) return defaultvalue;
  log(diagnostic(s, id, v ? "true" : "false"));
  return v;
}

bool GAircraft::log(std::string_view msg) const {
  if (!globalDebugNodes) return false;
  engine::Log::info(msg);
  return true;
}

std::vector<NameToken> labelLikeTokens(const std::string& name) {
  std::vector<NameToken> out;
  auto keyChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; };
  std::size_t a = name.find('_');
  while (a != std::string::npos) {
    std::size_t b = name.find('_', a + 1);
    if (b == std::string::npos) break;
    std::string_view body(name.data() + a + 1, b - a - 1);
    std::size_t colon = body.find(':');
    bool looks = false;
    if (colon != std::string_view::npos) {
      looks = colon > 0;
      for (std::size_t i = 0; i < colon && looks; ++i) looks = keyChar(body[i]);
    } else if (!body.empty()) {
      bool letter = false;
      looks = true;
      for (char c : body) {
        looks = looks && std::isalnum(static_cast<unsigned char>(c));
        letter = letter || std::isalpha(static_cast<unsigned char>(c));
      }
      looks = looks && letter;
    }
    if (looks)
      out.push_back({static_cast<int>(a), name.substr(a, b - a + 1), colon != std::string_view::npos});
    a = b;
  }
  return out;
}

}  // namespace kit
