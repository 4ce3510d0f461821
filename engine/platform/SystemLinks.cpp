/*
 * Turns addresses into plain ASCII links and either hands them to SDL or just records them. An
 * address passes through encodeLink, whose empty result makes open() refuse it; an accepted link
 * joins a list kept for the process. That list also feeds the run report, and reset() empties it
 * and turns the system handler off again.
 */
#include "engine/platform/SystemLinks.h"

#include <SDL2/SDL.h>

#include <cctype>

#include "engine/log/Log.h"
#include "engine/scene/RunReport.h"

namespace engine {

namespace {

bool gSystem = false;
std::vector<std::string> gOpened;

bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// The high four bits pick the first digit and the low four the second, so byte 0xE9 gives %E9.
// Taking the byte as unsigned keeps both indexes within 0 to 15.
void appendEscape(std::string& out, unsigned char c) {
  static const char* kHex = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The constant exists for its initializer, which registers the callback; a run that opened no link
// gets no "links" entry.
[[maybe_unused]] const bool kReported = RunReport::addContributor("links", [](Engine&, nlohmann::json& report) {
  if (!gOpened.empty()) report["links"] = gOpened;
});

}  // namespace

std::string SystemLinks::percentEncode(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c) || keep.find(ch) != std::string_view::npos) out += ch;
    else appendEscape(out, c);
  }
  return out;
}

// Only the address keeps its @. An & in the subject becomes %26, so it cannot begin another field.
std::string SystemLinks::mailto(std::string_view address, std::string_view subject, std::string_view body) {
  return "mailto:" + percentEncode(address, "@") + "?subject=" + percentEncode(subject) + "&body=" + percentEncode(body);
}

std::string SystemLinks::encodeLink(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string scheme = lower(address.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "market" && scheme != "file") return {};
  // The URL's own punctuation stays; what a shell, a quote or a browser would misread is encoded.
  static constexpr std::string_view kKeep = ":/?#[]@!$&'()*+,;=";
  std::string out = scheme;
  for (std::size_t i = colon; i < address.size(); ++i) {
    const char ch = address[i];
    const auto c = static_cast<unsigned char>(ch);
    // A % survives only before two hex digits: %20 stays, while "50% off" becomes 50%25%20off. The
    // apostrophe is taken out of the kept punctuation below and comes out as %27.
    if (ch == '%' && i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2])) out += ch;
    else if (unreserved(c) || (kKeep.find(ch) != std::string_view::npos && ch != '\'')) out += ch;
    else appendEscape(out, c);
  }
  return out;
}

bool SystemLinks::open(std::string_view address, std::string* error) {
  const std::string link = encodeLink(address);
  if (link.empty()) {
    const std::string why = "refused to open \"" + std::string(address) + "\": not a web, mail, store or file link";
    Log::warning("links: " + why);
    if (error) *error = why;
    return false;
  }
  // Recorded before the handler runs, so a link the system fails to open is listed too; a refused
  // one is not.
  gOpened.push_back(link);
  if (!gSystem) {
    Log::info("links: open " + link + " (recorded; no system handler in this run)");
    return true;
  }
  Log::info("links: open " + link);
  if (SDL_OpenURL(link.c_str()) != 0) {
    const std::string why = std::string("the system could not open the link: ") + SDL_GetError();
    Log::warning("links: " + why);
    if (error) *error = why;
    return false;
  }
  return true;
}

void SystemLinks::setSystemHandler(bool on) { gSystem = on; }
const std::vector<std::string>& SystemLinks::opened() { return gOpened; }
void SystemLinks::reset() {
  gOpened.clear();
  gSystem = false;
}

}  // namespace engine
