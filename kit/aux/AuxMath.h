#pragma once
// Small shared pieces of the accessory modules: the signed angle they aim and draw with, the
// upward walk that finds the aircraft's body, and the check that keeps bad numbers out.
#include <cmath>
#include <string_view>

#include "engine/math/Vector3.h"
#include "engine/scene/Node.h"

namespace kit::aux {

/// asin(|p × q|) in degrees, negative unless (p × q)·w > 0: −90 … 90 only.
float signedAngle(const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& w);

/// The first component T on `from` or its ancestors, visiting at most `maxNodes` nodes.
template <class T>
T* findUp(engine::Node* from, int maxNodes = 99) {
  for (engine::Node* n = from; n && maxNodes-- > 0; n = n->parent())
    if (T* t = n->getComponent<T>()) return t;
  return nullptr;
}

/// Keeps `value` when it is finite and within [lo, hi]; otherwise logs "CLASS: FIELD ..." and
/// puts `fallback` in its place. False when it had to.
bool keepNumber(float& value, float lo, float hi, float fallback, std::string_view cls, std::string_view field);
bool keepVector(engine::Vector3& value, float limit, std::string_view cls, std::string_view field);

}  // namespace kit::aux
