/*
 * Keeps one class-wide wind and answers windAt with it plus the current blow. A zone publishes its
 * wind in Start, where it also becomes the manager, and again in each FixedUpdate. windAt asks the
 * manager and adds the blow, whose strength it refreshes itself as real time passes, so no
 * component has to tick it. Zones share one globalWindSpeed, so with several of them the last to
 * publish sets the wind.
 */
#include "kit/aero/GWindBasic.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/time/Time.h"

namespace kit {

using engine::Vector3;

GWindInterface* GWindBasic::windManager = nullptr;
float GWindBasic::blowPeak = 0.0f;
float GWindBasic::blowAmmount = 0.0f;
float GWindBasic::blowDuration = 0.0f;
float GWindBasic::blowTime = 1.0f;
float GWindBasic::blowLastTime = 0.0f;
float GWindBasic::blowFrequency = 1.0f;
float GWindBasic::blowDistanceExponent = 1.5f;
Vector3 GWindBasic::globalWindSpeed{};
Vector3 GWindBasic::blowSource{};

void GWindBasic::describe(engine::ClassBuilder<GWindBasic>& c) {
  c.field("biasSpeed", &GWindBasic::biasSpeed);
  c.field("gust1Speed", &GWindBasic::gust1Speed);
  c.field("gust1TimesPerSecond", &GWindBasic::gust1TimesPerSecond);
  c.field("gust2Speed", &GWindBasic::gust2Speed);
  c.field("gust2TimesPerSecond", &GWindBasic::gust2TimesPerSecond);
}

float GWindBasic::calcWindForce() const {
  // Each gust term swings between 0 and the gap from the base speed to its peak. With the default
  // speeds and gust_t = 0 both sines are 0, giving 1 + 0.5 + 0.5 = 2; both sines at 1 give 3, both
  // at −1 give 1.
  return biasSpeed + (gust1Speed - biasSpeed) * (1.0f + std::sin(gust_t * gust1TimesPerSecond)) * 0.5f +
         (gust2Speed - biasSpeed) * (1.0f + std::sin(gust_t * gust2TimesPerSecond)) * 0.5f;
}

void GWindBasic::publish() {
  Vector3 w = transform().forward() * calcWindForce();
  // A designer's NaN must not poison every aircraft in the scene.
  globalWindSpeed = w.isFinite() ? w : Vector3::zero();
}

void GWindBasic::Start() {
  publish();
  windManager = this;
}

void GWindBasic::FixedUpdate() {
  gust_t += engine::Time::fixedDeltaTime();
  publish();
}

namespace {
// Stands in for a destroyed manager: the wind it set stays, as the class-wide state outlives
// scenes, without a reference to a component that is gone.
class LastWind : public GWindInterface {
 public:
  Vector3 windAtImplementation(const Vector3& position) override { return GWindBasic::lastWind(); }
};
LastWind gLastWind;
}  // namespace

void GWindBasic::OnDestroy() {
  if (windManager == this) windManager = &gLastWind;
}

Vector3 GWindBasic::windAtImplementation(const Vector3&) { return globalWindSpeed; }

Vector3 GWindBasic::windAt(const Vector3& position) {
  const float now = engine::Time::realtimeSinceStartup();
  // Calls less than one fixed step of real time apart share one strength, so the blow does not
  // decay faster when more surfaces ask.
  if (now > blowLastTime + engine::Time::fixedDeltaTime()) {
    float a = 0.0f;
    if (blowDuration > 0.0f) {
      // Ends at zero rather than reversing on the last refresh.
      blowDuration = std::max(blowDuration - (now - blowLastTime), 0.0f);
      a = blowPeak * (blowDuration / blowTime) * std::cos(blowDuration / blowTime * blowFrequency);
    }
    blowAmmount = a;
    blowLastTime = now;
  }
  Vector3 blow{};
  const Vector3 d = position - blowSource;
  const float dist = d.magnitude();
  if (dist > 0.0f && blowAmmount != 0.0f) {
    // d is not normalised, so one power of the distance cancels: amount 10 and exponent 1.5 at
    // distance 4 give a blow of length 4 · 10 / 8 = 5.
    blow = d * (blowAmmount / std::pow(dist, blowDistanceExponent));
    if (!blow.isFinite()) blow = Vector3::zero();
  }
  return windManager ? windManager->windAtImplementation(position) + blow : blow;
}

bool GWindBasic::steadyWithinAStep() {
  // typeid compares the exact class, so a further class derived from GWindBasic does not count as
  // steady unless it is named here.
  return !windManager || typeid(*windManager) == typeid(GWindBasic) || typeid(*windManager) == typeid(GSurfaceWindZone);
}

bool GWindBasic::blowSet(const Vector3& source, float amount, float duration, float frequency, float exponent) {
  blowSource = source;
  blowAmmount = amount;
  blowPeak = amount;
  blowDuration = duration;
  // A zero duration would divide by zero in the decay; such a blow simply ends at once.
  blowTime = duration > 0.0f ? duration : 1.0f;
  blowFrequency = frequency;
  blowDistanceExponent = exponent;
  return true;
}

void GWindBasic::reset() {
  windManager = nullptr;
  globalWindSpeed = Vector3::zero();
  blowSource = Vector3::zero();
  blowPeak = 0.0f;
  blowAmmount = 0.0f;
  blowDuration = 0.0f;
  blowTime = 1.0f;
  blowLastTime = 0.0f;
  blowFrequency = 1.0f;
  blowDistanceExponent = 1.5f;
}

ENGINE_REGISTER_COMPONENT(GWindBasic)
ENGINE_REGISTER_COMPONENT(GSurfaceWindZone)

}  // namespace kit
