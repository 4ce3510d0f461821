#include "engine/platform/BrowserPage.h"

#include <cmath>

#include "engine/input/Input.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

Vector3 BrowserPage::gravityFromOrientation(double beta, double gamma, double screenAngle) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const double b = beta * kRad, g = gamma * kRad;
  // Gravity in the device's own frame (x right, y to its top, z out of the screen) for a device
  // pitched by beta about x and then rolled by gamma about y: flat and face up reads (0, 0, -1),
  // upright (0, -1, 0).
  const double dx = std::sin(g) * std::cos(b), dy = -std::sin(b), dz = -std::cos(g) * std::cos(b);
  // The screen's axes when the page is turned with the device (90: its top to the left).
  const int quarter = ((static_cast<int>(std::lround(screenAngle / 90.0)) % 4) + 4) % 4;
  double x = dx, y = dy;
  switch (quarter) {
    case 1: x = -dy; y = dx; break;
    case 2: x = -dx; y = -dy; break;
    case 3: x = dy; y = -dx; break;
    default: break;
  }
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(dz)};
}

#ifdef __EMSCRIPTEN__

void BrowserPage::persistFiles() {
  // The page's script (app/web/airborne-page.js) keeps the one save in flight and queues the next.
  EM_ASM({
    if (typeof Module.airbornePersist === "function") Module.airbornePersist();
  });
}

#else

void BrowserPage::persistFiles() {}

#endif

}  // namespace engine

#ifdef __EMSCRIPTEN__
/// The page's orientation events (app/web/airborne-page.js passes only those that carry angles:
/// a desktop without the sensor sends one with none, which is no reading at all).
extern "C" EMSCRIPTEN_KEEPALIVE void airborne_orientation(double beta, double gamma, double screenAngle) {
  engine::Input::setAcceleration(engine::BrowserPage::gravityFromOrientation(beta, gamma, screenAngle));
}
#endif
