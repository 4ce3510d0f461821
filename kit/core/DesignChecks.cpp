/*
 * Looks for design mistakes in an assembled aircraft and lists each as a JSON finding with a node
 * path, a check name and an explanation. Surfaces and pivots are first gathered from the component
 * lists and the labelled lists into flat vectors. These hold pointers into the aircraft, so its
 * lists must not change until the checks are done. The mirror, control, limit, rotor and stability
 * checks then run in turn and append to one shared array; none of them reads what another found.
 * Only the stability check runs a wind tunnel.
 */
#include "kit/core/DesignChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "kit/aero/WindTunnel.h"
#include "kit/aux/GSParagliderAux.h"
#include "kit/controls/GDrive.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {

using json = nlohmann::ordered_json;
using engine::Vector3;
using Src = GPivot::TAxisSource;

constexpr float kSamePosition = 0.01f;  // m: closer than this is the same place
constexpr float kSameSize = 0.01f;      // relative
constexpr float kLimitOpen = 1e8f;      // degrees: a limit beyond this was never set

struct Surface {
  engine::Node* node;
  const GSurfaceFields* fields;
  const AeroSurface* record;  ///< as the lift-and-drag stage resolved it
  Vector3 position;           ///< m, aircraft frame
};

// The fields pointer leads either to a GPivot component or to a labelled description, so the
// checks need not know which kind they have.
struct Pivot {
  engine::Node* node;
  const GPivotFields* fields;
};

std::string text(float v) { return GAircraft::floatText(v); }
/// To the millimetre, for positions the tunnel computed.
std::string mm(float v) { return text(std::round(v * 1000.0f) / 1000.0f); }

void add(json& out, const engine::Node& n, const char* check, const std::string& note) {
  out.push_back({{"path", n.path()}, {"check", check}, {"note", note}});
}

// Flattens both surface lists into one and gives each surface its place in the aircraft's frame,
// where the sign of x tells the side.
std::vector<Surface> surfacesOf(GAircraft& g) {
  std::vector<Surface> out;
  const LiftDragModel* model = g.liftDragModel.get();
  auto push = [&](engine::Node& n, const GSurfaceFields& s) {
    // The index is the number of surfaces pushed so far, so a null entry uses up no number. The
    // record stays null when there is no model or it holds fewer surfaces than this; users of the
    // record must test it.
    const int i = static_cast<int>(out.size());
    out.push_back({&n, &s, model && i < model->count() ? &model->surface(i) : nullptr,
                   g.transform().inverseTransformPoint(n.transform().position())});
  };
  // The order the lift-and-drag stage gathered them in, so the records line up.
  for (int i = 0; i < g.surfaces_count; ++i)
    if (GSurface* s = g.surfaces[static_cast<std::size_t>(i)].get()) push(s->node(), *s);
  for (int i = 0; i < g.labeled_surfaces_count; ++i) {
    const LabeledSurfaceDesc& d = g.labeled_surfaces[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get()) push(*n, d);
  }
  return out;
}

// The pointers to labelled descriptions go straight into the aircraft's own list and dangle if
// that list is reallocated.
std::vector<Pivot> pivotsOf(GAircraft& g) {
  std::vector<Pivot> out;
  for (int i = 0; i < g.surfacepivots_count; ++i)
    if (GPivot* p = g.surfacepivots[static_cast<std::size_t>(i)].get()) out.push_back({&p->node(), p});
  for (int i = 0; i < g.labeled_surfacepivots_count; ++i) {
    const LabeledSurfacePivotDesc& d = g.labeled_surfacepivots[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get()) out.push_back({n, &d});
  }
  return out;
}

// A pivot follows a flight control directly or through a control scheme's command for it
// ("cailerons", "celevator", "crudder").
bool follows(const GPivotFields& p, Src s) {
  // A source without a command of its own leaves this null, and then only a direct match counts.
  const char* command = s == Src::ailerons ? "cailerons" : s == Src::elevator ? "celevator" : s == Src::rudder ? "crudder" : nullptr;
  auto one = [&](Src src, const std::string& name) { return src == s || (command && src == Src::any && name == command); };
  return one(p.ch1Source, p.ch1SourceName) || one(p.ch2Source, p.ch2SourceName) || one(p.ch3Source, p.ch3SourceName);
}

// These are the sources for which limitChecks can work out a travel from the pivot's angles; with
// any other source the travel counts as unbounded.
bool isInputChannel(Src s) {
  return s == Src::elevator || s == Src::ailerons || s == Src::rudder || s == Src::gearsdown || s == Src::flapsdown ||
         s == Src::brakes || s == Src::throttle;
}

/// The nearest pivot on the way from `n` up to the aircraft's node, `n` itself included.
const Pivot* pivotAbove(const engine::Node* n, const engine::Node& top, const std::vector<Pivot>& pivots) {
  // The aircraft's own node ends the walk before it is compared, so a pivot on that node is not
  // found. The result points into `pivots`, and controlChecks compares such pointers to recognise
  // a pivot it has already reported.
  for (; n && n != &top; n = n->parent())
    for (const Pivot& p : pivots)
      if (p.node == n) return &p;
  return nullptr;
}

Vector3 mirrored(const Vector3& v) { return {-v.x, v.y, v.z}; }

/// What differs between two resolved surfaces; X+ and X− may swap, as a mirror swaps them.
std::vector<std::string> parameterDifferences(const AeroSurface& a, const AeroSurface& b) {
  // Compares the six faces exactly. With swapX, faces 0 and 1 trade places (1 - f) and the other
  // four stay.
  auto sameFaces = [](const float* x, const float* y, bool swapX) {
    for (int f = 0; f < 6; ++f) {
      const int g = swapX && f < 2 ? 1 - f : f;
      if (x[f] != y[g]) return false;
    }
    return true;
  };
  // The same swap for a bit mask: bits 0 and 1 change places and the rest is kept, so 5 (binary
  // 101) becomes 6 (binary 110).
  auto swapBits = [](std::uint8_t m) {
    return static_cast<std::uint8_t>((m & ~3u) | ((m & 1u) << 1) | ((m & 2u) >> 1));
  };
  std::vector<std::string> out;
  // A pair passes if it matches as it stands or with the X faces swapped as a whole; a mix of the
  // two counts as a difference.
  if (!sameFaces(a.dragCoefficient, b.dragCoefficient, false) && !sameFaces(a.dragCoefficient, b.dragCoefficient, true))
    out.push_back("drag coefficients");
  if (!std::equal(std::begin(a.liftCoefficient), std::end(a.liftCoefficient), std::begin(b.liftCoefficient)))
    out.push_back("lift coefficients");
  if (a.faceOn != b.faceOn && a.faceOn != swapBits(b.faceOn)) out.push_back("faces switched on");
  if (a.laminar != b.laminar && a.laminar != swapBits(b.laminar)) out.push_back("laminar analysis");
  if (a.exponent != b.exponent) out.push_back("coefficient exponent");
  if (a.propWashFactor != b.propWashFactor) out.push_back("propeller wash factor");
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
  return s;
}

// Pairs each surface on the left with one on the right. A pair that differs is reported once, on
// its left node; a surface without a partner is reported on its own node.
void mirrorCheck(GAircraft& g, const std::vector<Surface>& surfaces, json& out) {
  // Surfaces within 1 cm of the centre plane go into neither list, so a central fin needs no
  // partner.
  std::vector<const Surface*> left, right;
  for (const Surface& s : surfaces) {
    if (s.position.x < -kSamePosition) left.push_back(&s);
    else if (s.position.x > kSamePosition) right.push_back(&s);
  }
  std::vector<bool> taken(right.size(), false);
  const float scale = g.globalSimulationScale;
  for (const Surface* l : left) {
    // The nearest unpaired surface on the other side, within a quarter of the distance out.
    const Vector3 target = mirrored(l->position);
    // The reach is 0.5 m up to 2 m out and grows from there: a surface at x = -4 may have its
    // partner up to 1 m from the exact mirror image. Such a pair is then reported as displaced,
    // which tells more than two missing partners would.
    const float reach = std::max(0.5f, 0.25f * std::fabs(l->position.x));
    int best = -1;
    float bestDistance = reach;
    for (std::size_t i = 0; i < right.size(); ++i) {
      const float d = (right[i]->position - target).magnitude();
      // Taken surfaces are passed over, so no right surface serves two left ones. The pairing goes
      // in list order and is not revisited, and at equal distances the later candidate wins.
      if (!taken[i] && d <= bestDistance) best = static_cast<int>(i), bestDistance = d;
    }
    if (best < 0) {
      add(out, *l->node, "mirror",
          "no surface at the mirror image of this one (x " + text(-l->position.x) +
              " m): the two sides make different forces, so the aircraft rolls and yaws on its own");
      continue;
    }
    // Marked before the comparison, so a partner that differs is not reported again as missing by
    // the loop at the end.
    taken[static_cast<std::size_t>(best)] = true;
    const Surface& r = *right[static_cast<std::size_t>(best)];
    std::vector<std::string> differs;
    if (bestDistance > kSamePosition * scale)
      differs.push_back("position (" + text(r.position.x) + ", " + text(r.position.y) + ", " + text(r.position.z) +
                        " m against the mirror image " + text(target.x) + ", " + text(target.y) + ", " +
                        text(target.z) + ")");
    const GSurfaceFields& a = *l->fields;
    const GSurfaceFields& b = *r.fields;
    // The tolerance is one percent of the larger value: 2.00 and 2.01 pass, 2.00 and 2.05 do not.
    // Using <= lets two zeros count as equal.
    auto sameSize = [](float x, float y) { return std::fabs(x - y) <= kSameSize * std::max(std::fabs(x), std::fabs(y)); };
    if (!sameSize(a.cachedXScale, b.cachedXScale) || !sameSize(a.cachedYScale, b.cachedYScale) ||
        !sameSize(a.cachedZScale, b.cachedZScale))
      differs.push_back("size (" + text(a.cachedXScale) + " × " + text(a.cachedYScale) + " × " + text(a.cachedZScale) +
                        " m against " + text(b.cachedXScale) + " × " + text(b.cachedYScale) + " × " +
                        text(b.cachedZScale) + ")");
    const engine::Transform& lt = l->node->transform();
    const engine::Transform& rt = r.node->transform();
    const engine::Transform& at = g.transform();
    auto local = [&](const Vector3& d) { return at.inverseTransformDirection(d); };
    // The axes are compared in the aircraft's frame, so its own attitude in the scene does not
    // matter. A dot product of 0.999 allows about 2.6 degrees, and the absolute value accepts an
    // axis that points the opposite way.
    if (std::fabs(Vector3::Dot(mirrored(local(lt.up())), local(rt.up()))) < 0.999f ||
        std::fabs(Vector3::Dot(mirrored(local(lt.forward())), local(rt.forward()))) < 0.999f)
      differs.push_back("orientation");
    // Without both records there is nothing resolved to compare, and the parameters are left out
    // of the finding.
    if (l->record && r.record) {
      const std::vector<std::string> p = parameterDifferences(*l->record, *r.record);
      if (!p.empty()) differs.push_back("parameters: " + joined(p));
    }
    if (!differs.empty())
      add(out, *l->node, "mirror",
          "not the mirror image of " + r.node->path() + ": " + joined(differs) +
              "; the two sides make different forces, so the aircraft rolls and yaws on its own");
  }
  for (std::size_t i = 0; i < right.size(); ++i)
    if (!taken[i])
      add(out, *right[i]->node, "mirror",
          "no surface at the mirror image of this one (x " + text(-right[i]->position.x) +
              " m): the two sides make different forces, so the aircraft rolls and yaws on its own");
}

// Handles two cases: a surface whose name suggests a control but that has no pivot above it, and a
// pivot that carries a surface but follows nothing.
void controlChecks(GAircraft& g, const std::vector<Surface>& surfaces, const std::vector<Pivot>& pivots, json& out) {
  std::vector<const Pivot*> reported;
  for (const Surface& s : surfaces) {
    const Pivot* p = pivotAbove(s.node, g.node(), pivots);
    if (!p) {
      std::string name = s.node->name();
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which a plain char can hold in a name with non-ASCII letters.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const char* word : {"aileron", "elevator", "rudder", "flap"})
        if (name.find(word) != std::string::npos) {
          add(out, *s.node, "control",
              std::string("named as a control surface (") + word +
                  ") but no pivot moves it: put it below a _pivot_ node that follows a channel");
          // Stops at the first word that matches, so a name with two of them still gives one
          // finding.
          break;
        }
      continue;
    }
    // Several surfaces can hang below one pivot; it is reported once, with the first of them
    // named.
    if (std::find(reported.begin(), reported.end(), p) != reported.end()) continue;
    const GPivotFields& f = *p->fields;
    auto still = [](Src src) { return src == Src::none || src == Src::dummy; };
    if (still(f.ch1Source) && still(f.ch2Source) && still(f.ch3Source)) {
      reported.push_back(p);
      add(out, *p->node, "control",
          "moves the surface " + s.node->path() +
              " but follows no channel (axis1, axis2 and axis3 are none): it never moves; give it "
              "_axis1:elevator_ (or ailerons, rudder, flaps ...)");
    }
  }
}

void limitChecks(const std::vector<Pivot>& pivots, json& out) {
  for (const Pivot& p : pivots) {
    const GPivotFields& f = *p.fields;
    // With the limits crossed, the comparisons with the travel below would mean nothing, so this
    // pivot is done.
    if (f.limitMin > f.limitMax) {
      add(out, *p.node, "limits",
          "limitMin " + text(f.limitMin) + " is above limitMax " + text(f.limitMax) +
              ": the pivot stays at " + text(f.limitMax) + " degrees whatever its channels say");
      continue;
    }
    // The travel the channels can make, when every channel has a bounded range.
    float lo = 0.0f, hi = 0.0f;
    // One channel without a known range makes the sum unknown, and the pivot is then skipped
    // instead of judged on part of its travel.
    bool bounded = true;
    auto channel = [&](Src s, float m, float M, float t) {
      if (s == Src::none) return;
      // A dummy channel adds a fixed angle, so it moves both ends alike.
      if (s == Src::dummy) {
        lo += m, hi += m;
        return;
      }
      if (!isInputChannel(s)) {
        bounded = false;
        return;
      }
      // The far end is scaled by the turns per unit: angles -20 to 20 give -20 to 20 at 1, but -20
      // to 0 at 0.5. Taking min and max keeps lo below hi for a channel that turns backwards.
      const float a = m, b = m + (M - m) * t;
      lo += std::min(a, b), hi += std::max(a, b);
    };
    // The channels add up, so their ranges do too: one from -20 to 20 and a dummy at 5 make a
    // travel of -15 to 25. A limitMin of 25 would then hold the pivot still, and one of -30 would
    // limit nothing.
    channel(f.ch1Source, f.ch1PivotAngleWhenMin, f.ch1PivotAngleWhenMax, f.ch1PivotTurnsPerUnit);
    channel(f.ch2Source, f.ch2PivotAngleWhenMin, f.ch2PivotAngleWhenMax, f.ch2PivotTurnsPerUnit);
    channel(f.ch3Source, f.ch3PivotAngleWhenMin, f.ch3PivotAngleWhenMax, f.ch3PivotTurnsPerUnit);
    if (!bounded) continue;
    const std::string travel = "its channels turn it from " + text(lo) + " to " + text(hi) + " degrees";
    if (f.limitMin >= hi && f.limitMin > -kLimitOpen)
      add(out, *p.node, "limits", "limitMin " + text(f.limitMin) + " is beyond the whole travel (" + travel +
                                      "): the pivot stays at " + text(f.limitMin) + " degrees");
    else if (f.limitMax <= lo && f.limitMax < kLimitOpen)
      add(out, *p.node, "limits", "limitMax " + text(f.limitMax) + " is below the whole travel (" + travel +
                                      "): the pivot stays at " + text(f.limitMax) + " degrees");
    else {
      // Tested one by one, since both limits can lie outside the travel. A limit past kLimitOpen
      // counts as not set and gives no finding.
      if (f.limitMin > -kLimitOpen && f.limitMin < lo)
        add(out, *p.node, "limits",
            "limitMin " + text(f.limitMin) + " can never be reached (" + travel + "): it limits nothing");
      if (f.limitMax < kLimitOpen && f.limitMax > hi)
        add(out, *p.node, "limits",
            "limitMax " + text(f.limitMax) + " can never be reached (" + travel + "): it limits nothing");
    }
  }
}

// Judges by the number of drives alone; where they sit and which way they turn is not looked at.
void rotorChecks(GAircraft& g, json& out) {
  using Type = GDrive::TDriveType;
  std::vector<std::pair<engine::Node*, Type>> drives;
  for (int i = 0; i < g.surfacedrives_count; ++i)
    if (GDrive* d = g.surfacedrives[static_cast<std::size_t>(i)].get()) drives.push_back({&d->node(), d->type});
  for (int i = 0; i < g.labeled_surfacedrives_count; ++i) {
    const LabeledSurfaceDriveDesc& d = g.labeled_surfacedrives[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get()) drives.push_back({n, d.type});
  }
  // Only the types rotor and tailrotor are counted, so other kinds of rotor drive neither cause
  // this finding nor prevent it. Zero is even, so an aircraft without rotors leaves at the return
  // below.
  const auto rotors = std::count_if(drives.begin(), drives.end(), [](const auto& d) { return d.second == Type::rotor; });
  const auto tails = std::count_if(drives.begin(), drives.end(), [](const auto& d) { return d.second == Type::tailrotor; });
  // Rotors in pairs turn against each other; one alone needs a tail rotor.
  if (rotors % 2 == 0 || tails > 0) return;
  for (const auto& [node, type] : drives)
    if (type == Type::rotor)
      add(out, *node, "torque",
          "a rotor with no tail rotor and no second rotor to turn against it: nothing counters its torque "
          "and nothing turns the aircraft about its up axis; add a tail rotor (a _drive_type:tailrotor_ node)");
}

// Makes up to two findings, both on the aircraft's own node: a wing that nothing rolls, and a
// centre of mass behind the neutral point.
void stabilityChecks(GAircraft& g, const std::vector<Pivot>& pivots, json& out) {
  // Without surfaces or a rigid body there is nothing to measure, so this has to come before the
  // tunnel is made.
  if (!g.liftDragModel || g.liftDragModel->count() == 0 || !g.rigidbody()) return;
  WindTunnel tunnel(g, 25.0f);
  const TunnelReference& ref = tunnel.reference();

  // Becomes true as soon as one means of rolling is found and stays so: a pivot on the ailerons
  // channel, a rotor or a paraglider's movable mass.
  bool rolls = false;
  for (const Pivot& p : pivots) rolls = rolls || follows(*p.fields, Src::ailerons);
  // A main rotor rolls the aircraft with its side cyclic.
  for (int i = 0; i < g.labeled_surfacedrives_count; ++i) {
    const auto t = g.labeled_surfacedrives[static_cast<std::size_t>(i)].type;
    rolls = rolls || t == GDrive::TDriveType::rotor || t == GDrive::TDriveType::rotor_basic;
  }
  for (int i = 0; i < g.surfacedrives_count; ++i)
    if (const GDrive* d = g.surfacedrives[static_cast<std::size_t>(i)].get())
      rolls = rolls || d->type == GDrive::TDriveType::rotor || d->type == GDrive::TDriveType::rotor_basic;
  // A paraglider rolls by shifting its pilot's weight.
  if (const auto* pg = g.getComponent<GSParagliderAux>(); pg && pg->moveableMass > 0.0f && pg->moveableMassBody)
    rolls = true;
  // Comes before the return for rotorcraft, so this finding is still possible for drive types that
  // the test below treats as rotors but the roll test above does not, such as forward_rotor2.
  if (!ref.wing.empty() && ref.span > 0.0f && !rolls)
    add(out, g.node(), "aileron",
        "the wing (" + std::to_string(ref.wing.size()) +
            " surfaces, first " + ref.wing.front() +
            ") has no aileron: no pivot follows the ailerons channel, so nothing rolls the aircraft");

  // A rotorcraft's rotor holds its attitude; its airframe's neutral point says little.
  using Type = GDrive::TDriveType;
  // A wider set than the one used for rolling: it also holds the three rotor2 types, and one such
  // drive is enough to skip the neutral point.
  auto rotor = [](Type t) {
    return t == Type::rotor || t == Type::rotor_basic || t == Type::forward_rotor2 || t == Type::up_rotor2 ||
           t == Type::right_rotor2;
  };
  for (int i = 0; i < g.surfacedrives_count; ++i)
    if (GDrive* d = g.surfacedrives[static_cast<std::size_t>(i)].get(); d && rotor(d->type)) return;
  for (int i = 0; i < g.labeled_surfacedrives_count; ++i)
    if (g.labeled_surfacedrives[static_cast<std::size_t>(i)].gameObject && rotor(g.labeled_surfacedrives[static_cast<std::size_t>(i)].type))
      return;
  std::vector<TunnelPoint> sweep;
  tunnel.sweep({-10.0f, 20.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, sweep);
  // The figures are worked out from the points of the sweep, so it has to be filled first. A
  // neutral point may not come out of it, which is why hasNeutralPoint is tested before the margin
  // is used.
  const TunnelFigures f = tunnel.figures(sweep);
  if (f.hasNeutralPoint && f.staticMargin < 0.0f)
    add(out, g.node(), "stability",
        "the centre of mass (z " + mm(ref.centerOfMass.z) + " m) lies behind the neutral point (z " +
            mm(f.neutralPoint) + " m): the aircraft is unstable in pitch, any nose-up disturbance grows (static "
            "margin " + text(std::round(f.staticMargin * 1000.0f) / 10.0f) +
            " % of the chord); move the centre of mass forward or give the tail more area");
}

}  // namespace

// An aircraft that is not assembled gives an empty array, the same result as one without findings;
// a caller who needs to tell them apart must ask assembled().
json DesignChecks::check(GAircraft& g) {
  json out = json::array();
  if (!g.assembled()) return out;
  const std::vector<Surface> surfaces = surfacesOf(g);
  const std::vector<Pivot> pivots = pivotsOf(g);
  mirrorCheck(g, surfaces, out);
  controlChecks(g, surfaces, pivots, out);
  limitChecks(pivots, out);
  rotorChecks(g, out);
  stabilityChecks(g, pivots, out);
  return out;
}

// Expects an array as check() returns it: each finding must have path, check and note as strings,
// because get<std::string>() throws on another type.
void DesignChecks::printText(const json& findings, std::ostream& out) {
  out << "design checks: " << findings.size() << "\n";
  for (const auto& f : findings)
    out << "  " << f["path"].get<std::string>() << " (" << f["check"].get<std::string>()
        << "): " << f["note"].get<std::string>() << "\n";
}

}  // namespace kit
