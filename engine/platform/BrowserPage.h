#pragma once
// What the game needs of the browser page it runs in (the WebAssembly build): the device's
// orientation as the accelerometer (the page hands its events to airborne_orientation), and the
// preference folder kept in the browser's persistent storage. Elsewhere saving does nothing: a
// desktop's files are on disk already.
#include "engine/math/Vector3.h"

namespace engine {

class BrowserPage {
 public:
  /// Saves the in-memory file system's persistent folders to the browser's storage; called after
  /// every committed write of the preference store. A save asked for while one runs follows it.
  static void persistFiles();
  /// The accelerometer (units of g, in the screen's frame: x right, y up, z out of the screen)
  /// of a device turned by the orientation angles (degrees, as the page's orientation events
  /// give them) while its screen is turned by `screenAngle` degrees from its natural upright.
  static Vector3 gravityFromOrientation(double beta, double gamma, double screenAngle);
};

}  // namespace engine
