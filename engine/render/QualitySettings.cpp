/*
 * Keeps the level for the whole process in one atomic, so threads can read and set it without a
 * lock.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
std::atomic<int> gLevel{QualitySettings::kDefault};
}

int QualitySettings::level() { return gLevel.load(); }
void QualitySettings::setLevel(int level) { gLevel = std::clamp(level, 0, 5); }
void QualitySettings::resetStatics() { gLevel = kDefault; }

}  // namespace engine
