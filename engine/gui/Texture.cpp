#include "engine/gui/Texture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"
#include "engine/render/PngReader.h"

namespace engine {
namespace {

std::mutex gMutex;
// Texture names are plain words of at most this many characters.
constexpr std::size_t kRecentNameLength = 64;
std::map<std::string, std::unique_ptr<Texture>, std::less<>>& cache() {
  static std::map<std::string, std::unique_ptr<Texture>, std::less<>> c;
  return c;
}
std::string& folderRef() {
  static std::string f = [] {
    const char* env = std::getenv("AIRBORNE_SOURCE_DIR");
#ifdef AIRBORNE_SOURCE_DIR
    std::string base = env && *env ? env : AIRBORNE_SOURCE_DIR;
#else
    std::string base = env && *env ? env : ".";
#endif
    return base + "/content/textures";
  }();
  return f;
}

bool gFolderSet = false;
std::string folderFor() {
  if (!gFolderSet && !ContentFolder::current().empty()) return (ContentFolder::current() / "textures").string();
  return folderRef();
}

bool plainName(std::string_view n) {
  if (n.empty() || n.size() > 64) return false;
  return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

/// Coverage of a shape at pixel (x, y) of an n x n image, antialiased by a one-pixel ramp.
using Shape = float (*)(float x, float y, float n);
void paint(Texture& t, int w, int h, Shape shape) {
  t.width = w;
  t.height = h;
  t.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float a = std::clamp(shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(w)), 0.0f, 1.0f);
      t.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 + 3] =
          static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
}

float circle(float x, float y, float n) {
  float r = std::hypot(x - n / 2, y - n / 2);
  return n / 2 - r;
}
float ring(float x, float y, float n) {
  float r = std::hypot(x - n / 2, y - n / 2);
  return std::min(n / 2 - r, r - n / 2 * 0.8f);
}
float dial(float x, float y, float n) {
  float r = std::hypot(x - n / 2, y - n / 2);
  float face = n / 2 - r;
  // Tick marks every 30 degrees on the rim.
  float a = std::atan2(y - n / 2, x - n / 2) * 180.0f / 3.14159265f;
  float tick = std::fabs(std::remainder(a, 30.0f)) < 2.0f && r > n * 0.38f ? 1.0f : 0.0f;
  return std::min(face, 1.0f) * (r > n * 0.45f || tick > 0 ? 1.0f : 0.45f);
}
float needle(float x, float y, float n) {
  // A vertical bar, 1/8 of the width, pointing up from the centre; the image is square.
  float half = n / 16;
  float inX = half - std::fabs(x - n / 2);
  float inY = std::min(y, n / 2 - y + half);
  return std::min(inX, inY);
}
float arrow(float x, float y, float n) {
  // Pointing up: a triangle over a stem.
  float cx = std::fabs(x - n / 2);
  if (y < n * 0.5f) return std::min(y - n * 0.05f, (y - n * 0.05f) * 0.9f - cx * 1.0f + 1.0f);
  return std::min(n * 0.15f - cx, n * 0.95f - y);
}
float knob(float x, float y, float n) { return std::min(std::min(x, n - x), std::min(y, n - y)); }
float panel(float x, float y, float n) {
  float e = std::min(std::min(x, n - x), std::min(y, n - y));
  return e < 2 ? 1.0f : 0.8f;
}

float lock(float x, float y, float n) {
  // A padlock on a dimmed face: the body below the middle, the shackle's arch above it.
  float u = x / n, v = y / n;
  bool body = u > 0.32f && u < 0.68f && v > 0.46f && v < 0.78f;
  float r = std::hypot(u - 0.5f, v - 0.46f);
  bool shackle = v < 0.46f && r > 0.09f && r < 0.14f;
  return body || shackle ? 1.0f : 0.35f;
}

bool builtIn(std::string_view name, Texture& t) {
  if (name == "white") paint(t, 4, 4, [](float, float, float) { return 1.0f; });
  else if (name == "circle") paint(t, 64, 64, circle);
  else if (name == "ring") paint(t, 64, 64, ring);
  else if (name == "dial") paint(t, 128, 128, dial);
  else if (name == "needle") paint(t, 64, 64, needle);
  else if (name == "arrow") paint(t, 64, 64, arrow);
  else if (name == "knob") paint(t, 32, 32, knob);
  else if (name == "track") paint(t, 16, 64, [](float x, float, float n) { return std::min(x, n - x); });
  else if (name == "panel") paint(t, 32, 32, panel);
  else if (name == "lock") paint(t, 64, 64, lock);
  else return false;
  return true;
}

Texture* findShared(std::string_view name) {
  std::lock_guard lock(gMutex);
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second.get();
  auto t = std::make_unique<Texture>();
  t->name = std::string(name);
  if (!builtIn(name, *t)) {
    if (!plainName(name)) {
      Log::warning("gui: \"" + std::string(name) + "\" is not a texture name (letters, digits, _ and - only)");
      t.reset();
    } else {
      std::string path = folderFor() + "/" + std::string(name) + ".png";
      PngImage image;
      std::string why;
      if (!PngReader::readFile(path, image, why)) {
        Log::warning(why == "no such file" ? "gui: no texture named \"" + std::string(name) + "\" (" + path + ")"
                                           : "gui: texture \"" + std::string(name) + "\" (" + path + "): " + why);
        t.reset();
      } else {
        t->width = image.width;
        t->height = image.height;
        t->rgba = std::move(image.rgba);
      }
    }
  }
  return c.emplace(std::string(name), std::move(t)).first->second.get();
}

}  // namespace

Texture* Texture::find(std::string_view name) {
  if (name.empty()) return nullptr;
  // Each thread remembers the names it found, one per slot by hash: the HUD asks for the same
  // few every frame, and the shared table's lock and look-up were most of what a draw cost.
  struct Recent {
    char name[kRecentNameLength];
    std::size_t length = 0;
    Texture* texture = nullptr;
  };
  thread_local std::array<Recent, 32> recent;
  if (name.size() > kRecentNameLength) return findShared(name);
  std::size_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // Two slots a name, the newest first: "white" and "arrow" would share one, and both are drawn
  // every frame.
  const std::size_t i = (h % recent.size()) & ~std::size_t{1};
  const auto holds = [&](const Recent& r) {
    return r.texture && r.length == name.size() && std::memcmp(r.name, name.data(), name.size()) == 0;
  };
  if (holds(recent[i])) return recent[i].texture;
  if (holds(recent[i + 1])) return recent[i + 1].texture;
  Texture* t = findShared(name);
  if (t) {
    recent[i + 1] = recent[i];
    Recent& r = recent[i];
    std::memcpy(r.name, name.data(), name.size());
    r.length = name.size();
    r.texture = t;
  }
  return t;
}


void Texture::setFolder(std::string folder) {
  std::lock_guard lock(gMutex);
  folderRef() = std::move(folder);
  gFolderSet = true;
}

std::string Texture::folder() { return folderFor(); }

std::vector<Texture*> Texture::loaded() {
  std::lock_guard lock(gMutex);
  std::vector<Texture*> out;
  for (auto& [k, t] : cache())
    if (t) out.push_back(t.get());
  return out;
}

void Texture::forgetGpuHandles() {
  for (Texture* t : loaded()) t->gpuHandle = 0;
}

}  // namespace engine
