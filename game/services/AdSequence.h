#pragma once
// One ad sequence: which network's full-screen ad a placement shows each time it asks, in
// rotation, with one fail-over network and an optional skipped first request.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

enum class AdNetwork : std::int32_t {
  EMPTY = -1,
  TAMARININTERSTITIAL = 0,    ///< primary network, interstitial
  VELMOADS = 1,               ///< video network, full-screen video
  TAMARINREWARDEDVIDEO = 2,   ///< primary network, rewarded video
  VELMOADSREWARDEDVIDEO = 3,  ///< video network, rewarded video
};
const std::vector<std::pair<std::string, int>>& adNetworkNames();
const char* adNetworkName(AdNetwork n);

struct AdSequence {
  std::vector<AdNetwork> adSequence;  ///< rotation order, at least one entry
  int count = 0;                      ///< index of the network to use next
  AdNetwork failOver = AdNetwork::EMPTY;
  bool skipFirst = true;  ///< the first request shows nothing
  bool isFirst = true;    ///< no request made yet
};

/// A sequence as the scene gives it: one of these per sequence index on the AdManager's node,
/// in order.
class AdSequenceSettings : public engine::Component {
  ENGINE_COMPONENT(AdSequenceSettings)

 public:
  std::vector<AdNetwork> adSequence;
  AdNetwork failOver = AdNetwork::EMPTY;
  bool skipFirst = true;

  static void describe(engine::ClassBuilder<AdSequenceSettings>& c);
  AdSequence sequence() const;
};

}  // namespace game
