#pragma once
// Component-wise comparison of vectors for tests, each axis reported on its own.
#include <gtest/gtest.h>

#include "engine/math/Vector3.h"

namespace testsupport {

inline void expectNear(const engine::Vector3& a, const engine::Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace testsupport
