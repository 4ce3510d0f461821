#pragma once
// Screenshots asked for by the game (sharing): the window's renderer writes the finished frame,
// GUI included, to the file at the end of the frame. Headless runs have no frame to capture.
#include <functional>
#include <string>

namespace engine {

class ScreenCapture {
 public:
  using Done = std::function<void(bool ok, const std::string& pathOrError)>;
  /// Queues a PNG capture of this frame to `path`; `done` is called when it is written (or
  /// failed). False (and `done` is not called) when there is no renderer to capture with.
  static bool captureAtEndOfFrame(std::string path, Done done = {});
  static bool available();

  // For the renderer.
  static void setAvailable(bool on);
  /// Hands every queued request to `write` and reports each result.
  static void serve(const std::function<bool(const std::string& path, std::string& error)>& write);
  static void reset();
};

}  // namespace engine
