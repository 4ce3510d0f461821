/*
 * Holds screenshot requests in a queue until serve() passes each path to the supplied writer and
 * reports the outcome through the request's callback.
 */
#include "engine/render/ScreenCapture.h"

#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {
struct Request {
  std::string path;
  ScreenCapture::Done done;
};
std::vector<Request> gQueue;
bool gAvailable = false;
}  // namespace

bool ScreenCapture::captureAtEndOfFrame(std::string path, Done done) {
  if (!gAvailable) {
    Log::info("screen capture: no window to capture in this run");
    return false;
  }
  gQueue.push_back({std::move(path), std::move(done)});
  return true;
}

bool ScreenCapture::available() { return gAvailable; }
void ScreenCapture::setAvailable(bool on) { gAvailable = on; }

void ScreenCapture::serve(const std::function<bool(const std::string&, std::string&)>& write) {
  std::vector<Request> now;
  // Emptying the queue first lets a callback request another capture without disturbing this loop;
  // it waits for the next serve().
  now.swap(gQueue);
  for (Request& r : now) {
    std::string error;
    bool ok = write(r.path, error);
    if (!ok) Log::warning("screen capture: " + error);
    if (r.done) r.done(ok, ok ? r.path : error);
  }
}

void ScreenCapture::reset() {
  // Requests still waiting are dropped and their callbacks never run.
  gQueue.clear();
  gAvailable = false;
}

}  // namespace engine
