#include "kit/aero/WindTunnel.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/controls/GAircraftController.h"
#include "kit/controls/GPivot.h"
#include "kit/core/AircraftFile.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

namespace {

constexpr float kDeg = engine::Mathf::kDeg2Rad;
constexpr float kNeutralPointStep = 0.5f;  // degrees either side of the trim for the slopes
constexpr int kMaxFilterSteps = 400;       // a force filter below 1 needs steps to settle
constexpr float kMinLiftSlope = 1.0f;  // per radian, a fifth of a real wing's: below it a glide is hardly damped
constexpr float kTrimSearchFrom = -15.0f, kTrimSearchTo = 25.0f;  // degrees

struct Channel {
  const char* name;
  float GAircraft::*output;
};
constexpr Channel kChannels[] = {
    {"elevator", &GAircraft::inputElevator_output}, {"ailerons", &GAircraft::inputAilerons_output},
    {"rudder", &GAircraft::inputRudder_output},     {"flaps", &GAircraft::inputFlaps_output},
    {"brakes", &GAircraft::inputBrakes_output},     {"gears", &GAircraft::inputGears_output},
    {"throttle", &GAircraft::inputThrottle_output},
};

const Channel* findChannel(std::string_view name) {
  if (name == "aileron") name = "ailerons";
  for (const Channel& c : kChannels)
    if (name == c.name) return &c;
  return nullptr;
}

/// Every surface in the order the lift-and-drag stage gathered them, with its node.
template <class F>
void forEachSurface(GAircraft& g, F f) {
  for (int i = 0; i < g.surfaces_count; ++i)
    if (GSurface* s = g.surfaces[static_cast<std::size_t>(i)].get()) f(s->node(), static_cast<const GSurfaceFields&>(*s));
  for (int i = 0; i < g.labeled_surfaces_count; ++i) {
    const LabeledSurfaceDesc& d = g.labeled_surfaces[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get()) f(*n, static_cast<const GSurfaceFields&>(d));
  }
}

}  // namespace

int TunnelRange::count() const {
  if (!(step > 0.0f) || !(to >= from)) return from == to ? 1 : 0;
  return static_cast<int>(std::floor((to - from) / step + 1e-4f)) + 1;
}

float TunnelRange::at(int i) const { return from + step * static_cast<float>(i); }

const char* WindTunnel::channelNames() { return "elevator, ailerons, rudder, flaps, brakes, gears, throttle"; }

WindTunnel::WindTunnel(GAircraft& aircraft, float speed) : g_(aircraft), speed_(speed) {
  findReference();
  measure(0.0f, 0.0f);  // the kit's air density at the aircraft's height
  engine::Rigidbody* rb = g_.rigidbody();
  ref_.mass = rb ? rb->mass() : 0.0f;
  ref_.weight = ref_.mass * engine::Physics::gravity().magnitude();
  ref_.airdensity = g_.airdensity;
  ref_.dynamicPressure = 0.5f * g_.airdensity * speed_ * speed_;
  ref_.centerOfMass = rb ? g_.transform().inverseTransformPoint(rb->worldCenterOfMass()) : Vector3{};
}

void WindTunnel::findReference() {
  // The wing: the surfaces that lie flat (their thinnest axis near the aircraft's up) and make
  // shape lift in forward flow; without any, every flat surface.
  const LiftDragModel* model = g_.liftDragModel.get();
  const Vector3 up = g_.transform().up();
  struct Flat {
    engine::Node* node;
    const GSurfaceFields* s;
    bool lifts;
  };
  std::vector<Flat> flat;
  int index = 0;
  forEachSurface(g_, [&](engine::Node& n, const GSurfaceFields& s) {
    const int i = index++;
    ++ref_.surfaces;
    if (!(s.cachedYScale < s.cachedXScale && s.cachedYScale < s.cachedZScale)) return;
    if (std::fabs(Vector3::Dot(n.transform().up(), up)) < 0.9f) return;
    const bool lifts = model && i < model->count() && model->surface(i).liftCA[2][0] > 0.0f;
    flat.push_back({&n, &s, lifts});
  });
  const bool anyLifts = std::any_of(flat.begin(), flat.end(), [](const Flat& f) { return f.lifts; });
  float chordArea = 0.0f, lo = 0.0f, hi = 0.0f;
  bool first = true;
  const engine::Transform& t = g_.transform();
  for (const Flat& f : flat) {
    if (anyLifts && !f.lifts) continue;
    const float area = f.s->cachedXScale * f.s->cachedZScale;
    ref_.area += area;
    chordArea += f.s->cachedZScale * area;
    const Vector3 p = t.inverseTransformPoint(f.node->transform().position());
    const float half = 0.5f * f.s->cachedXScale * g_.globalSimulationScale;
    lo = first ? p.x - half : std::min(lo, p.x - half);
    hi = first ? p.x + half : std::max(hi, p.x + half);
    first = false;
    ref_.wing.push_back(f.node->path());
    wing_.push_back(f.s);
    wingNodes_.push_back(f.node);
  }
  ref_.chord = ref_.area > 0.0f ? chordArea / ref_.area : 0.0f;
  ref_.span = hi - lo;

  // A pivot follows the elevator directly, or through a control scheme's "celevator".
  auto followsElevator = [](const GPivotFields& p) {
    auto reads = [](GPivot::TAxisSource s, const std::string& name) {
      return s == GPivot::TAxisSource::elevator || (s == GPivot::TAxisSource::any && name == "celevator");
    };
    return reads(p.ch1Source, p.ch1SourceName) || reads(p.ch2Source, p.ch2SourceName) ||
           reads(p.ch3Source, p.ch3SourceName);
  };
  for (int i = 0; i < g_.labeled_surfacepivots_count; ++i)
    ref_.hasElevator = ref_.hasElevator || followsElevator(g_.labeled_surfacepivots[static_cast<std::size_t>(i)]);
  for (int i = 0; i < g_.surfacepivots_count; ++i)
    if (const GPivot* p = g_.surfacepivots[static_cast<std::size_t>(i)].get())
      ref_.hasElevator = ref_.hasElevator || followsElevator(*p);
}

bool WindTunnel::setControl(std::string_view channel, float value) {
  const Channel* c = findChannel(channel);
  if (!c) return false;
  g_.*(c->output) = value;
  controlsMoved_ = true;
  return true;
}

float WindTunnel::control(std::string_view channel) const {
  const Channel* c = findChannel(channel);
  return c ? g_.*(c->output) : 0.0f;
}

void WindTunnel::applyControls() {
  controlsMoved_ = false;
  // A control scheme beside the aircraft turns the held controls into the commands its surfaces
  // follow ("cailerons" and the like).
  if (GAircraftController* c = g_.getComponent<GAircraftController>()) c->step(g_);
  // The kit's own pivot stage turns the moving parts, as in flight.
  g_.ProcessPivots();
  // The moved surfaces must not read their move as flow: one step that only takes positions.
  if (!g_.liftDragModel) return;
  LiftDragStep in;
  in.aircraftPosition = g_.transform().position();
  in.globalSimulationScale = g_.globalSimulationScale;
  in.fixedDeltaTime = engine::Time::fixedDeltaTime();
  in.dropPointVelocity = true;
  in.globalApplyForceVectors = false;
  in.globalRenderForceVectors = false;
  g_.liftDragModel->step(in, g_, g_);
}

TunnelPoint WindTunnel::measure(float alpha, float beta) {
  if (controlsMoved_) applyControls();
  TunnelPoint p;
  p.alpha = alpha;
  p.beta = beta;
  engine::Rigidbody* rb = g_.rigidbody();
  if (!g_.liftDragModel || !rb) return p;

  const float a = alpha * kDeg, b = beta * kDeg;
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  // The aircraft's motion through the air, its frame: nose-up alpha puts the flight path below
  // the nose, positive beta the flow from the right.
  const Vector3 dir{sb, -sa * cb, ca * cb};
  const Vector3 liftAxis{0.0f, ca, sa};
  const Vector3 sideAxis = Vector3::Cross(liftAxis, dir);

  const engine::Transform& t = g_.transform();
  LiftDragStep in;
  in.aircraftPosition = t.position();
  in.aircraftForward = t.forward();
  in.worldCenterOfMass = rb->worldCenterOfMass();
  in.bodyMass = rb->mass();
  in.height = g_.height;
  in.globalSimulationScale = g_.globalSimulationScale;
  in.fixedDeltaTime = engine::Time::fixedDeltaTime();
  in.simulationForcesActive = true;
  in.globalApplyForceVectors = true;
  in.globalRenderForceVectors = false;
  in.wind = t.transformDirection(dir) * -speed_;

  const float s = g_.globalSimulationScale;
  const bool settlesAtOnce = g_.kineticsDragFilter * s == 1.0f && g_.kineticsLiftFilter * s == 1.0f;
  Vector3 force, torque;
  for (int i = 0; i < (settlesAtOnce ? 1 : kMaxFilterSteps); ++i) {
    g_.liftDragModel->step(in, g_, g_);
    const Vector3 f = g_.appliedForce, m = g_.appliedTorque;
    const bool settled = i > 0 && (f - force).magnitude() <= 1e-6f * (1.0f + f.magnitude()) &&
                         (m - torque).magnitude() <= 1e-6f * (1.0f + m.magnitude());
    force = f;
    torque = m;
    if (settled) break;
  }
  p.force = t.inverseTransformDirection(force);
  p.torque = t.inverseTransformDirection(torque);
  p.lift = Vector3::Dot(p.force, liftAxis);
  p.drag = -Vector3::Dot(p.force, dir);
  p.side = Vector3::Dot(p.force, sideAxis);
  // Torque vectors follow the engine's cross product: nose up is about −x, right wing down −z.
  p.pitch = -p.torque.x;
  p.roll = -p.torque.z;
  p.yaw = p.torque.y;
  const float qS = 0.5f * g_.airdensity * speed_ * speed_ * (ref_.area > 0.0f ? ref_.area : 1.0f);
  const float chord = ref_.chord > 0.0f ? ref_.chord : 1.0f, span = ref_.span > 0.0f ? ref_.span : 1.0f;
  if (qS > 0.0f) {
    p.CL = p.lift / qS;
    p.CD = p.drag / qS;
    p.CY = p.side / qS;
    p.Cm = p.pitch / (qS * chord);
    p.Cl = p.roll / (qS * span);
    p.Cn = p.yaw / (qS * span);
  }
  p.LD = p.drag > 0.0f ? p.lift / p.drag : 0.0f;
  Vector3 wing;
  for (const GSurfaceFields* w : wing_) wing += (w->drag + w->lift) * s;
  if (qS > 0.0f) p.wingCL = Vector3::Dot(t.inverseTransformDirection(wing), liftAxis) / qS;
  p.stall = g_.stall;
  return p;
}

bool WindTunnel::flowFromBelow(float alpha) const {
  const Vector3 dir{0.0f, -std::sin(alpha * kDeg), std::cos(alpha * kDeg)};
  float sum = 0.0f;
  for (std::size_t i = 0; i < wingNodes_.size(); ++i) {
    const Vector3 up = g_.transform().inverseTransformDirection(wingNodes_[i]->transform().up());
    sum += -Vector3::Dot(dir, up) * wing_[i]->cachedXScale * wing_[i]->cachedZScale;
  }
  return sum > 0.0f;
}

void WindTunnel::sweep(const TunnelRange& alpha, const TunnelRange& beta, std::vector<TunnelPoint>& out) {
  out.clear();
  const int na = alpha.count(), nb = beta.count();
  for (int j = 0; j < nb; ++j)
    for (int i = 0; i < na; ++i) out.push_back(measure(alpha.at(i), beta.at(j)));
}

bool WindTunnel::trimAlpha(float lo, float hi, float& alpha) {
  // The first crossing from nose-up to nose-down moment: the attitude the aircraft returns to.
  const float step = 1.0f;
  float a0 = lo, m0 = measure(lo, 0.0f).Cm;
  for (float a1 = std::min(lo + step, hi);; a1 = std::min(a1 + step, hi)) {
    const float m1 = measure(a1, 0.0f).Cm;
    if (m0 > 0.0f && m1 <= 0.0f) {
      float x0 = a0, x1 = a1, y0 = m0;
      for (int k = 0; k < 40 && x1 - x0 > 1e-4f; ++k) {
        const float xm = 0.5f * (x0 + x1);
        const float ym = measure(xm, 0.0f).Cm;
        if (ym > 0.0f) x0 = xm, y0 = ym;
        else x1 = xm;
      }
      (void)y0;
      alpha = 0.5f * (x0 + x1);
      return true;
    }
    if (a1 >= hi) return false;
    a0 = a1;
    m0 = m1;
  }
}

TunnelFigures WindTunnel::figures(const std::vector<TunnelPoint>& sweep) {
  TunnelFigures f;
  if (sweep.empty()) return f;
  const float W = ref_.weight, rho = ref_.airdensity, S = ref_.area > 0.0f ? ref_.area : 1.0f;
  auto speedFor = [&](float coefficient) {
    return coefficient > 0.0f && rho > 0.0f ? std::sqrt(2.0f * W / (rho * S * coefficient)) : 0.0f;
  };
  // Trims are searched over the sweep, and at least over the angles an aircraft flies at.
  const float lo = std::min(sweep.front().alpha, kTrimSearchFrom), hi = std::max(sweep.back().alpha, kTrimSearchTo);

  // Stall: the highest lift of the sweep, when the lift falls again after it.
  std::size_t peak = 0;
  for (std::size_t i = 1; i < sweep.size(); ++i)
    if (sweep[i].CL > sweep[peak].CL) peak = i;
  f.stalls = peak + 1 < sweep.size() && sweep[peak].CL > 0.0f;
  f.CLmax = sweep[peak].CL;
  f.stallAlpha = sweep[peak].alpha;
  f.stallSpeed = speedFor(f.CLmax);
  for (const TunnelPoint& p : sweep)
    if (p.drag > 0.0f && p.lift > 0.0f && p.LD > f.maxLD) f.maxLD = p.LD, f.maxLDAlpha = p.alpha;

  // Trim and neutral point at the held controls.
  float reference = f.maxLDAlpha;
  if (trimAlpha(lo, hi, f.trimAlpha)) {
    f.trimmed = true;
    const TunnelPoint p = measure(f.trimAlpha, 0.0f);
    f.trimLD = p.LD;
    if (p.lift > 0.0f) f.trimSpeed = speedFor(std::sqrt(p.CL * p.CL + p.CD * p.CD));
    reference = f.trimAlpha;
  }
  {
    const TunnelPoint up = measure(reference + kNeutralPointStep, 0.0f);
    const TunnelPoint down = measure(reference - kNeutralPointStep, 0.0f);
    const float dForce = up.force.y - down.force.y, dTorque = up.torque.x - down.torque.x;
    if (std::fabs(dForce) > 1e-6f * (1.0f + std::fabs(up.force.y))) {
      // The point on the forward axis through the centre of mass about which the pitching
      // moment does not change with alpha.
      const float z = -dTorque / dForce;
      f.hasNeutralPoint = true;
      f.neutralPoint = ref_.centerOfMass.z + z;
      f.staticMargin = -z / (ref_.chord > 0.0f ? ref_.chord : 1.0f);
    }
  }

  // Level flight at the tunnel's speed.
  f.levelCL = ref_.dynamicPressure > 0.0f ? W / (ref_.dynamicPressure * S) : 0.0f;
  const float held = control("elevator");
  auto levelAt = [&](float& alpha) {
    // Where the lift coefficient first reaches the one that carries the weight.
    float a0 = lo, c0 = measure(lo, 0.0f).CL - f.levelCL;
    for (float a1 = std::min(lo + 1.0f, hi);; a1 = std::min(a1 + 1.0f, hi)) {
      const float c1 = measure(a1, 0.0f).CL - f.levelCL;
      if (c0 < 0.0f && c1 >= 0.0f) {
        float x0 = a0, x1 = a1;
        for (int k = 0; k < 40 && x1 - x0 > 1e-4f; ++k) {
          const float xm = 0.5f * (x0 + x1);
          (measure(xm, 0.0f).CL - f.levelCL < 0.0f ? x0 : x1) = xm;
        }
        alpha = 0.5f * (x0 + x1);
        return true;
      }
      if (a1 >= hi) return false;
      a0 = a1;
      c0 = c1;
    }
  };
  if (ref_.hasElevator) {
    // The elevator whose trim attitude gives that lift: its lift error changes sign between
    // neighbouring settings of a coarse scan, then halves.
    auto error = [&](float e, float& alpha) {
      setControl("elevator", e);
      if (!trimAlpha(lo, hi, alpha)) return std::nanf("");
      return measure(alpha, 0.0f).CL - f.levelCL;
    };
    float prevE = 0.0f, prevAlpha = 0.0f, prevErr = std::nanf("");
    for (int k = 0; k <= 20 && !f.levelTrimmed; ++k) {
      const float e = static_cast<float>(k) / 20.0f;
      float alpha = 0.0f;
      const float err = error(e, alpha);
      if (std::isfinite(err) && std::isfinite(prevErr) && (err >= 0.0f) != (prevErr >= 0.0f)) {
        float e0 = prevE, e1 = e, r0 = prevErr;
        float a = alpha;
        for (int it = 0; it < 30 && e1 - e0 > 1e-5f; ++it) {
          const float em = 0.5f * (e0 + e1);
          float am = 0.0f;
          const float rm = error(em, am);
          if (!std::isfinite(rm)) break;
          if ((rm >= 0.0f) == (r0 >= 0.0f)) e0 = em, r0 = rm;
          else e1 = em;
          a = am;
        }
        f.levelTrimmed = true;
        f.levelElevator = 0.5f * (e0 + e1);
        error(f.levelElevator, a);
        f.levelAlpha = a;
      }
      prevE = e;
      prevErr = err;
      prevAlpha = alpha;
    }
    (void)prevAlpha;
    setControl("elevator", held);
  } else if (levelAt(f.levelAlpha)) {
    f.levelTrimmed = true;
    f.levelElevator = held;
    f.levelCm = measure(f.levelAlpha, 0.0f).Cm;
  }
  if (f.levelTrimmed && ref_.hasElevator) f.levelCm = 0.0f;

  // Best glide: the best ratio of a trimmed attitude over the elevator's range.
  // A glide holds only where the flow meets the wing from below (above it, its faces push down
  // and its shape lift pulls forward) and the wing's lift grows with the angle of attack: that damps
  // the aircraft's pitching and rolling. Near zero angle the kit's plates make almost no normal
  // force, so the wing's lift hardly changes there and the drag all but vanishes: a flight at such
  // a trim wanders off, whatever its ratio says.
  auto glideAt = [&](float e, float& alpha, TunnelPoint& p) {
    setControl("elevator", e);
    if (!trimAlpha(lo, hi, alpha)) return false;
    p = measure(alpha, 0.0f);
    if (!(p.drag > 0.0f && p.lift > 0.0f) || !flowFromBelow(alpha)) return false;
    const float slope = (measure(alpha + kNeutralPointStep, 0.0f).wingCL - measure(alpha - kNeutralPointStep, 0.0f).wingCL) /
                        (2.0f * kNeutralPointStep * kDeg);
    return slope >= kMinLiftSlope;
  };
  auto consider = [&](float e) {
    float alpha = 0.0f;
    TunnelPoint p;
    if (glideAt(e, alpha, p) && (!f.glide || p.LD > f.bestGlideRatio)) {
      f.glide = true;
      f.bestGlideRatio = p.LD;
      f.bestGlideAlpha = alpha;
      f.bestGlideElevator = e;
      f.bestGlideSpeed = speedFor(std::sqrt(p.CL * p.CL + p.CD * p.CD));
    }
  };
  if (ref_.hasElevator) {
    for (int k = 0; k <= 20; ++k) consider(static_cast<float>(k) / 20.0f);
    if (f.glide)
      for (float width = 0.025f; width > 1e-4f; width *= 0.5f) {
        const float centre = f.bestGlideElevator;
        consider(std::clamp(centre - width, 0.0f, 1.0f));
        consider(std::clamp(centre + width, 0.0f, 1.0f));
      }
    setControl("elevator", held);
  } else {
    consider(held);
  }
  return f;
}

bool WindTunnel::run(const TunnelOptions& o, TunnelResult& result, std::string& error) {
  result = TunnelResult{};
  if (!std::isfinite(o.speed) || !(o.speed > 0.0f) || o.speed > 1000.0f) {
    error = "the speed must be above 0 and at most 1000 m/s";
    return false;
  }
  if (!std::isfinite(o.altitude) || o.altitude < 0.0f || o.altitude > 100000.0f) {
    error = "the altitude must be 0 … 100000 m";
    return false;
  }
  for (const TunnelRange* r : {&o.alpha, &o.beta}) {
    const char* name = r == &o.alpha ? "alpha" : "beta";
    if (!std::isfinite(r->from) || !std::isfinite(r->to) || !std::isfinite(r->step) || r->from < -90.0f ||
        r->to > 90.0f || r->to < r->from || !(r->step > 0.0f)) {
      error = std::string("the ") + name + " sweep must run upwards within -90 … 90 degrees with a step above 0";
      return false;
    }
    if (r->count() > 100000) {
      error = std::string("the ") + name + " sweep has too many points (at most 100000)";
      return false;
    }
  }
  for (const TunnelControl& c : o.controls) {
    if (!findChannel(c.channel)) {
      error = "no control channel \"" + c.channel + "\" (the channels: " + channelNames() + ")";
      return false;
    }
    if (!std::isfinite(c.value) || c.value < 0.0f || c.value > 1.0f) {
      error = "the control " + c.channel + " takes a value 0 … 1 (flight controls centred at 0.5)";
      return false;
    }
  }

  engine::Engine engine;
  engine.clock().fixedDeltaTime = 0.02f;
  GWindBasic::reset();
  GAircraft::resetStatics();
  GAircraft* aircraft = AircraftFile::instantiate(o.file, engine.scene(), error);
  if (!aircraft) return false;
  // The tunnel's frame is the aircraft's own.
  aircraft->transform().setPositionAndRotation({0.0f, o.altitude, 0.0f}, engine::Quaternion::identity());
  engine.runFrame(0.0f);  // starts the aircraft: discovery and its start hooks
  if (!aircraft->assembled()) {
    error = o.file.string() + ": the aircraft did not assemble";
    return false;
  }
  result.aircraftName = aircraft->node().name();
  if (!(aircraft->globalSimulationScale > 0.0f) || !std::isfinite(aircraft->globalSimulationScale)) {
    error = o.file.string() + ": globalSimulationScale is " + GAircraft::floatText(aircraft->globalSimulationScale) +
            "; part sizes and forces need a positive scale (world units per metre)";
    return false;
  }

  WindTunnel tunnel(*aircraft, o.speed);
  for (const TunnelControl& c : o.controls) tunnel.setControl(c.channel, c.value);
  result.reference = tunnel.reference();
  tunnel.sweep(o.alpha, o.beta, result.points);

  // The figures come from the symmetric flow.
  std::vector<TunnelPoint> symmetric;
  for (const TunnelPoint& p : result.points)
    if (p.beta == 0.0f) symmetric.push_back(p);
  if (symmetric.empty()) tunnel.sweep(o.alpha, TunnelRange{0.0f, 0.0f, 1.0f}, symmetric);
  result.figures = tunnel.figures(symmetric);

  if (result.reference.wing.empty())
    result.notes.push_back("no flat surface to take for the wing: coefficients are on 1 m², moments on 1 m");
  if (aircraft->labeled_surfacedrives_count + aircraft->surfacedrives_count > 0)
    result.notes.push_back("the drives do not run in the tunnel: no thrust, no propeller wash, no rotor lift (the "
                           "figures are the airframe's)");
  if (!result.reference.hasElevator)
    result.notes.push_back("no pivot follows the elevator channel: the trims are at the held controls");
  return true;
}

}  // namespace kit
