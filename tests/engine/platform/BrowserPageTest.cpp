// The browser page's orientation events as the accelerometer: gravity in the screen's frame, in
// units of g, for a device held flat, upright, tipped or turned, in each of the screen's turns.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/BrowserPage.h"

using engine::BrowserPage;
using engine::Vector3;

TEST(BrowserPage, OrientationIsGravityInTheScreensFrame) {
  const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
  struct Row {
    double beta, gamma, screenAngle;
    Vector3 g;
    const char* what;
  };
  const Row rows[] = {
      {0, 0, 0, {0, 0, -1}, "flat, face up"},
      {90, 0, 0, {0, -1, 0}, "upright in portrait"},
      {-90, 0, 0, {0, 1, 0}, "upside down in portrait"},
      {0, 90, 0, {1, 0, 0}, "rolled onto its right edge"},
      {30, 0, 0, {0, -s30, -c30}, "tipped 30 degrees towards upright"},
      // Landscape, the device's top to the left: the screen's x is the device's -y, its y the device's x.
      {0, -30, 90, {0, -s30, -c30}, "landscape, tipped back 30 degrees"},
      {30, 0, 90, {s30, 0, -c30}, "landscape, turned like a wheel to the right"},
      {0, -90, 90, {0, -1, 0}, "landscape, upright"},
      // The other landscape (top to the right) and portrait upside down mirror it.
      {0, -30, 270, {0, s30, -c30}, "landscape the other way, tipped back"},
      {30, 0, -90, {-s30, 0, -c30}, "landscape the other way (-90), turned"},
      {90, 0, 180, {0, 1, 0}, "portrait upside down, upright"},
      {0, -30, 450, {0, -s30, -c30}, "an angle past a full turn"},
  };
  for (const Row& r : rows) {
    Vector3 g = BrowserPage::gravityFromOrientation(r.beta, r.gamma, r.screenAngle);
    EXPECT_NEAR(g.x, r.g.x, 1e-5f) << r.what;
    EXPECT_NEAR(g.y, r.g.y, 1e-5f) << r.what;
    EXPECT_NEAR(g.z, r.g.z, 1e-5f) << r.what;
    EXPECT_NEAR(std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z), 1.0f, 1e-5f) << r.what;
  }
}
