/*
 * Reads models once and shares them, remembering failures as well. One map holds both asset names
 * and file paths. The public functions hold the mutex through the whole read, and read() counts on
 * that because it changes gFilesRead. find() logs a failure, while load() and loadFile() hand the
 * message to the caller.
 */
#include "engine/render/ModelCache.h"

#include <map>
#include <mutex>

#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"
#include "engine/render/GltfLoader.h"

namespace engine {
namespace {

// A null model marks a failed read, with `error` saying why; storing it prevents another attempt
// until resetStatics().
struct Entry {
  std::shared_ptr<const ModelAsset> model;
  std::string error;
};

std::mutex gMutex;
std::map<std::string, Entry, std::less<>> gCache;
int gFilesRead = 0;

Entry read(std::string_view name) {
  Entry e;
  const std::filesystem::path& root = ContentFolder::current();
  if (root.empty()) {
    e.error = "models/" + std::string(name) + ": no content folder chosen";
    return e;
  }
  if (!ContentFolder::isAssetName(name)) {
    e.error = "\"" + std::string(name) + "\" is not a model name (plain names joined by \"/\")";
    return e;
  }
  std::filesystem::path file;
  std::string error;
  // The order matters: when both files exist, the .glb wins.
  for (const char* ext : {".glb", ".gltf"}) {
    std::filesystem::path p;
    if (!ContentFolder::resolve(root, "models/" + std::string(name) + ext, p, error)) break;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as absent.
    if (std::filesystem::is_regular_file(p, ec)) {
      file = p;
      break;
    }
  }
  if (file.empty()) {
    e.error = "models/" + std::string(name) + ": no such model (.glb or .gltf)";
    return e;
  }
  auto model = std::make_shared<ModelAsset>();
  ++gFilesRead;
  // The model enters the entry only after a successful load, so a half-filled one is never handed
  // out. Failed loads are counted as well.
  if (!GltfLoader::load(file, ContentFolder::displayName(file, root), *model, e.error)) return e;
  for (const std::string& w : model->warnings) Log::warning("render: " + w);
  e.model = std::move(model);
  return e;
}

}  // namespace

bool ModelCache::load(std::string_view name, std::shared_ptr<const ModelAsset>& out, std::string& error) {
  std::lock_guard lock(gMutex);
  auto it = gCache.find(name);
  if (it == gCache.end()) it = gCache.emplace(std::string(name), read(name)).first;
  out = it->second.model;
  error = it->second.error;
  return out != nullptr;
}

std::shared_ptr<const ModelAsset> ModelCache::find(std::string_view name) {
  std::lock_guard lock(gMutex);
  auto it = gCache.find(name);
  if (it != gCache.end()) return it->second.model;
  it = gCache.emplace(std::string(name), read(name)).first;
  // Logged only by the call that does the read; a failure already cached by load() comes back as
  // null without a log line.
  if (!it->second.model) Log::warning("render: " + it->second.error);
  return it->second.model;
}

bool ModelCache::loadFile(const std::filesystem::path& file, std::shared_ptr<const ModelAsset>& out, std::string& error) {
  std::error_code ec;
  // Different spellings of one path share an entry this way. If the path cannot be resolved, it is
  // used as given.
  const std::filesystem::path full = std::filesystem::weakly_canonical(file, ec);
  // Keys of files start with a character no asset name has.
  const std::string key = "/" + (ec ? file : full).string();
  std::lock_guard lock(gMutex);
  auto it = gCache.find(key);
  if (it == gCache.end()) {
    Entry e;
    auto model = std::make_shared<ModelAsset>();
    ++gFilesRead;
    if (GltfLoader::load(file, file.string(), *model, e.error)) e.model = std::move(model);
    it = gCache.emplace(key, std::move(e)).first;
  }
  out = it->second.model;
  error = it->second.error;
  return out != nullptr;
}

int ModelCache::filesRead() {
  std::lock_guard lock(gMutex);
  return gFilesRead;
}

void ModelCache::resetStatics() {
  std::lock_guard lock(gMutex);
  // Models still held by callers stay alive; later requests read the files again.
  gCache.clear();
  gFilesRead = 0;
}

}  // namespace engine
