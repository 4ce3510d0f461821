// Part discovery: the walks over the aircraft's node tree that fill the part lists.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "kit/core/GAircraft.h"
#include "kit/core/GCenter.h"

namespace kit {
namespace {
// Both walks share this limit, so the trail pass reaches as deep as the part pass. The node passed
// in at depth 0 is not examined itself, its children are.
constexpr int kMaxDepth = 9;  // a call at this depth still recurses: eleven levels are examined

// Switches off the drawing and leaves the node active, so its children are still walked and its
// part still works. A node without a mesh renderer is left as it is.
void disableRenderer(engine::Node& n) {
  if (auto* r = n.getComponent<engine::MeshRenderer>()) r->setEnabled(false);
}

// Rounds under the current floating-point mode, which by default sends ties to the even number:
// 2.5 gives 2 and 3.5 gives 4. The range check must come before the cast, because converting an
// out-of-range value to int is undefined. It is done in double, which holds INT_MAX exactly where
// float does not.
int roundHalfEven(float v, int fallback) {
  if (!std::isfinite(v)) return fallback;
  double r = std::nearbyint(static_cast<double>(v));
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

// Same guards as the rounding above, but towards minus infinity: 2.9 gives 2 and -0.5 gives -1. A
// value that is infinite or not a number yields the fallback.
int roundDown(float v, int fallback) {
  if (!std::isfinite(v)) return fallback;
  double r = std::floor(static_cast<double>(v));
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

std::string lowered(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// For the kit inspector: what silently happened to a value or a part.
void note(const std::string& text) {
  // Without a trace attached the text is dropped, so notes cost callers no check of their own and
  // have no effect on how the aircraft is assembled.
  if (GAircraft::assemblyTrace) GAircraft::assemblyTrace->note(text);
}
// Besides the text it records the node being walked as dropped. It takes that node from the
// trace's current pointer, so the walk has to set the pointer before it handles a node's parts.
void noteFull(const char* list, const char* what, const char* more = "") {
  if (AssemblyTrace* t = GAircraft::assemblyTrace) {
    t->note(std::string(list) + " is full (100 entries): this " + what + " is dropped" + more);
    t->dropped.push_back(t->current);
  }
}
// Reports and changes nothing: the caller has already converted the value and passes the
// fallback's name for the text.
void noteUnknownName(const char* key, const std::string& value, const char* fallback, const char* names) {
  if (GAircraft::assemblyTrace)
    GAircraft::assemblyTrace->note("_" + std::string(key) + ":" + value + "_: not a known name, read as " + fallback +
                                   " (" + names + ")");
}
}  // namespace

// Widens the box by the node's origin in the aircraft's own axes; the node's size is not counted.
// fmin and fmax return the other argument when one is not a number, so a bad coordinate leaves the
// bounds alone. The bounds are not reset here or in FindNodes, so they must hold sensible start
// values before the walk.
void GAircraft::extendBodyBox(engine::Node& n) {
  engine::Vector3 p = transform().inverseTransformPoint(n.transform().position());
  body_min_x = std::fmin(body_min_x, p.x);
  body_max_x = std::fmax(body_max_x, p.x);
  body_min_y = std::fmin(body_min_y, p.y);
  body_max_y = std::fmax(body_max_y, p.y);
  body_min_z = std::fmin(body_min_z, p.z);
  body_max_z = std::fmax(body_max_z, p.z);
}

// Caches the scales first, then the area facing each axis as the product of the other two scales.
// Scales of 4, 0.1 and 2 give 0.2 across X, 8 across Y and 0.4 across Z. The stored position gives
// later steps a starting point to measure movement from.
void GAircraft::setSurfaceScales(GSurfaceFields& s, engine::Node& n) {
  s.lastPosition = n.transform().position();
  s.cachedXScale = calcXScale(n);
  s.cachedYScale = calcYScale(n);
  s.cachedZScale = calcZScale(n);
  s.cachedXSurface = s.cachedYScale * s.cachedZScale;
  s.cachedYSurface = s.cachedXScale * s.cachedZScale;
  s.cachedZSurface = s.cachedXScale * s.cachedYScale;
}

// Returns null when line renderers are switched off, and callers store that null in the part. An
// existing renderer is reused, so running discovery again does not add a second one to the node.
engine::LineRenderer* GAircraft::lineRendererFor(engine::Node& n) {
  if (!initializeLineRenderersHold) return nullptr;
  auto* line = n.getComponent<engine::LineRenderer>();
  return line ? line : n.addComponent<engine::LineRenderer>();
}

// Walks depth first and handles a node before its children, so a parent's parts get lower indices
// than those below it. The surface, pivot, marker, drive and centre checks are independent: one
// node can fill several lists. For surfaces, pivots and drives a component takes precedence over
// the labels in the name. Callers start with r at 0, which clears the lists.
void GAircraft::FindNodes(engine::Node& e, int r) {
  // Resetting belongs to the outermost call alone; done in a nested call it would wipe what the
  // walk had already found. The lists are given their full size here and the counts tell how many
  // leading slots are in use.
  if (r == 0) {
    surfaces.assign(surfaces_maxcount, {});
    surfaces_count = 0;
    labeled_surfaces.assign(labeled_surfaces_maxcount, {});
    labeled_surfaces_count = 0;
    surfacepivots.assign(surfacepivots_maxcount, {});
    surfacepivots_count = 0;
    labeled_surfacepivots.assign(labeled_surfacepivots_maxcount, {});
    labeled_surfacepivots_count = 0;
    labeled_surfacemisc.assign(labeled_surfacemisc_maxcount, {});
    labeled_surfacemisc_count = 0;
    surfacedrives.assign(surfacedrives_maxcount, {});
    surfacedrives_count = 0;
    labeled_surfacedrives.assign(labeled_surfacedrives_maxcount, {});
    labeled_surfacedrives_count = 0;
    // Starts from the body's present centre, so an aircraft without a usable marker keeps the one
    // it has.
    if (engine::Rigidbody* rb = rigidbody()) center = rb->centerOfMass();
  }
  for (std::size_t i = 0; i < e.childCount(); ++i) {
    engine::Node& n = *e.child(i);
    // Skips the whole subtree, since the recursion at the end of the loop body is not reached
    // either.
    if (!n.activeSelf()) continue;
    const std::string& name = n.name();
    if (assemblyTrace) assemblyTrace->current = &n;

    // Surface.
    if (GSurface* gs = n.getComponent<GSurface>()) {
      // Done before the capacity check, so a surface that finds the list full still counts towards
      // the body's size.
      extendBodyBox(n);
      if (surfaces_count < surfaces_maxcount) {
        surfaces[static_cast<std::size_t>(surfaces_count++)].reset(gs);
        setSurfaceScales(*gs, n);
        gs->lineRenderer.reset(lineRendererFor(n));
      } else {
        noteFull("surfaces", "GSurface", "; it still widens the body box");
      }
      log(name + " has GSurface");
      // On a node with the component the global flag alone decides about drawing; the hide label
      // is looked at in the two branches below.
      if (!globalRenderPhysicSurfaces) disableRenderer(n);
    } else if (hasLabel(name, "_surface_")) {
      extendBodyBox(n);
      log(name + " has <Labeled>Surface");
      if (labeled_surfaces_count < labeled_surfaces_maxcount) {
        LabeledSurfaceDesc& d = labeled_surfaces[static_cast<std::size_t>(labeled_surfaces_count++)];
        // The reader passes each field's present value as the fallback for a missing key, so the
        // slot has to start from the defaults.
        d = LabeledSurfaceDesc{};
        readSurfaceParameters(d, n);
      } else {
        noteFull("labeled_surfaces", "surface", "; it still widens the body box");
      }
      // Outside the capacity check, so a labelled surface that was dropped is hidden by the same
      // rule as one that was stored.
      if (hasLabel(name, "_hide_") || !globalRenderPhysicSurfaces) disableRenderer(n);
    } else if (hasLabel(name, "_hide_")) {
      disableRenderer(n);
    }

    // Pivot.
    if (GPivot* gp = n.getComponent<GPivot>()) {
      if (surfacepivots_count < surfacepivots_maxcount)
        surfacepivots[static_cast<std::size_t>(surfacepivots_count++)].reset(gp);
      else
        noteFull("surfacepivots", "GPivot");
      log(name + " has GPivot");
    } else {
      // hasLabel stands to the left of the or in this loop, so the remaining labels are still
      // tested after one has matched. Swapping the operands would stop the calls at the first
      // match.
      bool labeled = false;
      for (const char* label : {"_pivot_", "_pivotforward_", "_pivotfwd_", "_pivotup_", "_pivotright_",
                                "_pivot:forward_", "_pivot:fwd_", "_pivot:up_", "_pivot:right_"})
        labeled = hasLabel(name, label) || labeled;
      if (labeled) {
        log(name + " has <Labeled>Pivot");
        if (labeled_surfacepivots_count < labeled_surfacepivots_maxcount) {
          LabeledSurfacePivotDesc& d = labeled_surfacepivots[static_cast<std::size_t>(labeled_surfacepivots_count++)];
          d = LabeledSurfacePivotDesc{};
          readPivotParameters(d, n);
        } else {
          noteFull("labeled_surfacepivots", "pivot");
        }
      }
    }

    // Engine-speed and camera markers: the first label that matches.
    {
      // Earlier labels win when a name carries several: low speed, high speed, camera, then fixed
      // camera. The last two cannot be confused, because in "_fixedcamera_" the word camera
      // follows a "d" and not an underscore. These searches are case-sensitive.
      int kind = 0;
      if (name.find("_enginelospeed_") != std::string::npos) kind = 1;
      else if (name.find("_enginehispeed_") != std::string::npos) kind = 2;
      else if (name.find("_camera_") != std::string::npos) kind = 3;
      else if (name.find("_fixedcamera_") != std::string::npos) kind = 4;
      if (kind != 0 && labeled_surfacemisc_count >= labeled_surfacemisc_maxcount)
        noteFull("labeled_surfacemisc", "marker");
      if (kind != 0 && labeled_surfacemisc_count < labeled_surfacemisc_maxcount) {
        static constexpr const char* kLabels[] = {"", "_enginelospeed_", "_enginehispeed_", "_camera_", "_fixedcamera_"};
        // The result is discarded because the kind is already chosen; the call is made for its own
        // effect. Removing it as unused would lose that.
        hasLabel(name, kLabels[kind]);
        LabeledSurfaceMiscDesc& d = labeled_surfacemisc[static_cast<std::size_t>(labeled_surfacemisc_count++)];
        d = LabeledSurfaceMiscDesc{};
        d.gameObject.reset(&n);
        if (kind == 1) {
          d.lospeed = true;
          log(name + " has <Labeled>LoSpeed");
        } else if (kind == 2) {
          d.hispeed = true;
          log(name + " has <Labeled>HiSpeed");
        } else {
          d.cameraPosition = true;
          // Both camera labels fill the same kind of entry and differ here: "_camera_" may rotate,
          // "_fixedcamera_" may not.
          d.cameraCanRotate = kind == 3;
          log(name + " has <Labeled>CameraPosition");
        }
        // Read for cameras as well as speed markers, so a marker of either sort can carry a pivot
        // id and a threshold. A missing key leaves the default.
        d.pivotId = ReplaceStringIgnoreCase(name, "pivotId", d.pivotId);
        d.rpmThreshold = ReplaceFloatIgnoreCase(name, "rpmThreshold", d.rpmThreshold);
      }
    }

    // Drive.
    if (GDrive* gd = n.getComponent<GDrive>()) {
      if (surfacedrives_count < surfacedrives_maxcount) {
        surfacedrives[static_cast<std::size_t>(surfacedrives_count++)].reset(gd);
        // The renderer is attached once a slot has been taken, so a drive that does not fit gets
        // none from this walk.
        gd->lineRenderer.reset(lineRendererFor(n));
      } else {
        noteFull("surfacedrives", "GDrive");
      }
      log(name + " has GDrive");
    } else {
      // Either label makes a drive, and both are tested even when the first one matches. A name
      // with both still takes one slot.
      bool drive = hasLabel(name, "_drive_");
      drive = hasLabel(name, "_engine_") || drive;
      if (drive) {
        log(name + " has <Labeled>Drive");
        if (labeled_surfacedrives_count < labeled_surfacedrives_maxcount) {
          LabeledSurfaceDriveDesc& d = labeled_surfacedrives[static_cast<std::size_t>(labeled_surfacedrives_count++)];
          d = LabeledSurfaceDriveDesc{};
          readDriveParameters(d, n);
        } else {
          noteFull("labeled_surfacedrives", "drive");
        }
        // Applies to labelled drives whether or not they were stored.
        if (!globalRenderPhysicSurfaces) disableRenderer(n);
      }
    }

    // Centre of mass: the last marker in walk order wins.
    bool centerComponent = n.getComponent<GCenter>() != nullptr;
    if (centerComponent || hasLabel(name, "_center_")) {
      // The marker's position is converted to the aircraft's own axes, the space in which the
      // body's centre of mass is set below.
      const engine::Vector3 marked = transform().inverseTransformPoint(n.transform().position());
      engine::Rigidbody* rb = rigidbody();
      // A marker far out (1e30) would put the body's mass where no force balances it.
      if (!(marked.isFinite() && std::fabs(marked.x) <= kMaxCenterOffset && std::fabs(marked.y) <= kMaxCenterOffset &&
            std::fabs(marked.z) <= kMaxCenterOffset)) {
        const std::string text = "centre marker " + n.path() + " lies beyond " + floatText(kMaxCenterOffset) +
                                 " m of the aircraft; ignored";
        // The warning and the setting note are issued without regard to the trace, so a rejected
        // marker is reported in ordinary runs too. An earlier accepted centre stays in force.
        engine::Log::warning("GAircraft on " + node().path() + ": " + text);
        settingNotes.push_back(text);
      } else if (rb) {
        // Changed together with the body's value, and left alone when there is no body, so the
        // cached centre does not drift from the one physics uses.
        center = marked;
        rb->setCenterOfMass(center);
      }
      if (assemblyTrace) {
        if (assemblyTrace->centerMarker)
          assemblyTrace->note(assemblyTrace->centerMarker,
                              "centre marker overridden: the later " + n.path() + " sets the centre of mass");
        assemblyTrace->centerMarker = &n;
      }
      if (centerComponent) log(name + " has GCenter");
    }

    // A call at depth 9 still makes a call at depth 10, which examines its children and goes no
    // further.
    if (r <= kMaxDepth) FindNodes(n, r + 1);
  }
  // Cleared when the outermost call ends, so later notes are not tied to the last node visited.
  if (r == 0 && assemblyTrace) assemblyTrace->current = nullptr;
}

// Reads in order of growing precedence: plain labels first, then key and value pairs, with short
// keys before the full field names. A later read replaces an earlier one, so moving lines here
// changes which spelling wins when a name holds several.
void GAircraft::readSurfaceParameters(LabeledSurfaceDesc& d, engine::Node& n) {
  const std::string& s = n.name();
  d.gameObject.reset(&n);
  setSurfaceScales(d, n);

  // Reads the exact lower-case form first. The read of "id" that ignores case comes later and has
  // this value as its fallback.
  std::string exactId;
  if (FindString(s, "_id:", "_", exactId)) {
    d.id = exactId;
    log("  " + s + " id is [" + d.id + "]");
  }
  // Zeroes the twelve lift coefficients and leaves drag alone. The coefficient keys are read
  // further down, so a name with this label and coefficientYLiftWhenZPositiveFlow:0.5 ends with
  // that one at 0.5 and the other eleven at 0.
  if (hasLabel(s, "_nolift_")) {
    d.coefficientXLiftWhenYPositiveFlow = d.coefficientXLiftWhenYNegativeFlow = 0.0f;
    d.coefficientXLiftWhenZPositiveFlow = d.coefficientXLiftWhenZNegativeFlow = 0.0f;
    d.coefficientYLiftWhenXPositiveFlow = d.coefficientYLiftWhenXNegativeFlow = 0.0f;
    d.coefficientYLiftWhenZPositiveFlow = d.coefficientYLiftWhenZNegativeFlow = 0.0f;
    d.coefficientZLiftWhenXPositiveFlow = d.coefficientZLiftWhenXNegativeFlow = 0.0f;
    d.coefficientZLiftWhenYPositiveFlow = d.coefficientZLiftWhenYNegativeFlow = 0.0f;
  }
  // Worked out before the three axis tests so that it can stand for any of them. Each test still
  // calls hasLabel for its own axis first.
  const bool laminarAll = hasLabel(s, "_laminarflow_");
  using B = GSurface::TSurfaceBehaviourType;
  if (hasLabel(s, "_laminarflowx_") || laminarAll) d.behaviourXPositive = d.behaviourXNegative = B::laminar_analysis;
  if (hasLabel(s, "_laminarflowy_") || laminarAll) d.behaviourYPositive = d.behaviourYNegative = B::laminar_analysis;
  if (hasLabel(s, "_laminarflowz_") || laminarAll) d.behaviourZPositive = d.behaviourZNegative = B::laminar_analysis;
  if (hasLabel(s, "_debug_")) d.surfaceDebug = true;

  // These helpers pass the field's present value as the fallback and store the result back. A key
  // that is absent therefore leaves the field as it was, which is what makes the order of the
  // calls below a precedence order.
  auto text = [&](const char* key, std::string& field) { field = ReplaceStringIgnoreCase(s, key, field); };
  auto number = [&](const char* key, float& field) { field = ReplaceFloatIgnoreCase(s, key, field); };
  auto boolean = [&](const char* key, bool& field) { field = ReplaceBoolIgnoreCase(s, key, field); };

  text("id", d.id);
  // Goes from the general to the particular: six faces, then the two faces of an axis, then one
  // face, then the full field names. With shape:plane, shapex:sphere and shapexnegative:cube, the
  // positive X face is a sphere, the negative X face a cube and the other four are planes.
  text("shape", d.shapeXPositiveParameter);
  text("shape", d.shapeXNegativeParameter);
  text("shape", d.shapeYPositiveParameter);
  text("shape", d.shapeYNegativeParameter);
  text("shape", d.shapeZPositiveParameter);
  text("shape", d.shapeZNegativeParameter);
  text("shapex", d.shapeXPositiveParameter);
  text("shapex", d.shapeXNegativeParameter);
  text("shapey", d.shapeYPositiveParameter);
  text("shapey", d.shapeYNegativeParameter);
  text("shapez", d.shapeZPositiveParameter);
  text("shapez", d.shapeZNegativeParameter);
  text("shapexpositive", d.shapeXPositiveParameter);
  text("shapexnegative", d.shapeXNegativeParameter);
  text("shapeypositive", d.shapeYPositiveParameter);
  text("shapeynegative", d.shapeYNegativeParameter);
  text("shapezpositive", d.shapeZPositiveParameter);
  text("shapeznegative", d.shapeZNegativeParameter);
  text("shapeXPositiveParameter", d.shapeXPositiveParameter);
  text("shapeXNegativeParameter", d.shapeXNegativeParameter);
  text("shapeYPositiveParameter", d.shapeYPositiveParameter);
  text("shapeYNegativeParameter", d.shapeYNegativeParameter);
  text("shapeZPositiveParameter", d.shapeZPositiveParameter);
  text("shapeZNegativeParameter", d.shapeZNegativeParameter);

  // A check for the trace alone. It converts with unknown as the fallback, so a name that matches
  // nothing can be told from one that matches; a face with no text is passed over. The conversion
  // that counts follows below.
  if (assemblyTrace)
    for (const std::string* p : {&d.shapeXPositiveParameter, &d.shapeXNegativeParameter, &d.shapeYPositiveParameter,
                                 &d.shapeYNegativeParameter, &d.shapeZPositiveParameter, &d.shapeZNegativeParameter})
      if (!p->empty() && GSurface::shapeTypeFromParameter(*p, GSurface::TSurfaceShapeType::unknown) ==
                             GSurface::TSurfaceShapeType::unknown)
        note("shape \"" + *p + "\" names no shape: that face keeps its shape (plane, sphere, cube, naca, ...)");
  // The face's present shape is the fallback, so text that names no shape leaves it unchanged.
  d.shapeXPositive = GSurface::shapeTypeFromParameter(d.shapeXPositiveParameter, d.shapeXPositive);
  d.shapeXNegative = GSurface::shapeTypeFromParameter(d.shapeXNegativeParameter, d.shapeXNegative);
  d.shapeYPositive = GSurface::shapeTypeFromParameter(d.shapeYPositiveParameter, d.shapeYPositive);
  d.shapeYNegative = GSurface::shapeTypeFromParameter(d.shapeYNegativeParameter, d.shapeYNegative);
  d.shapeZPositive = GSurface::shapeTypeFromParameter(d.shapeZPositiveParameter, d.shapeZPositive);
  d.shapeZNegative = GSurface::shapeTypeFromParameter(d.shapeZNegativeParameter, d.shapeZNegative);
  log("  " + s + " shape is [x+" + GSurface::fromTSurfaceShapeType(d.shapeXPositive) + ", x-" +
      GSurface::fromTSurfaceShapeType(d.shapeXNegative) + ", y+" + GSurface::fromTSurfaceShapeType(d.shapeYPositive) +
      ", y-" + GSurface::fromTSurfaceShapeType(d.shapeYNegative) + ", z+" +
      GSurface::fromTSurfaceShapeType(d.shapeZPositive) + ", z-" + GSurface::fromTSurfaceShapeType(d.shapeZNegative) +
      "]");

  // Each switch is stored on its own. Turning off the general or the positive switch does not
  // alter the flags of the separate faces here.
  boolean("surfaceEnable", d.surfaceEnable);
  boolean("surfaceEnableThin", d.surfaceEnableThin);
  boolean("surfaceEnablePositive", d.surfaceEnablePositive);
  boolean("surfaceEnableNegative", d.surfaceEnableNegative);
  boolean("surfaceEnableXPositive", d.surfaceEnableXPositive);
  boolean("surfaceEnableYPositive", d.surfaceEnableYPositive);
  boolean("surfaceEnableZPositive", d.surfaceEnableZPositive);
  boolean("surfaceEnableXNegative", d.surfaceEnableXNegative);
  boolean("surfaceEnableYNegative", d.surfaceEnableYNegative);
  boolean("surfaceEnableZNegative", d.surfaceEnableZNegative);

  // One drag key fills both flow directions of its axis; unlike lift, drag has no key here for a
  // single direction.
  number("coefficientXDrag", d.coefficientXDragWhenXPositiveFlow);
  number("coefficientXDrag", d.coefficientXDragWhenXNegativeFlow);
  number("coefficientYDrag", d.coefficientYDragWhenYPositiveFlow);
  number("coefficientYDrag", d.coefficientYDragWhenYNegativeFlow);
  number("coefficientZDrag", d.coefficientZDragWhenZPositiveFlow);
  number("coefficientZDrag", d.coefficientZDragWhenZNegativeFlow);

  // These have to stay after the no-lift label, or the label would wipe out values given
  // explicitly.
  number("coefficientXLiftWhenYPositiveFlow", d.coefficientXLiftWhenYPositiveFlow);
  number("coefficientXLiftWhenYNegativeFlow", d.coefficientXLiftWhenYNegativeFlow);
  number("coefficientXLiftWhenZPositiveFlow", d.coefficientXLiftWhenZPositiveFlow);
  number("coefficientXLiftWhenZNegativeFlow", d.coefficientXLiftWhenZNegativeFlow);
  number("coefficientYLiftWhenXPositiveFlow", d.coefficientYLiftWhenXPositiveFlow);
  number("coefficientYLiftWhenXNegativeFlow", d.coefficientYLiftWhenXNegativeFlow);
  number("coefficientYLiftWhenZPositiveFlow", d.coefficientYLiftWhenZPositiveFlow);
  number("coefficientYLiftWhenZNegativeFlow", d.coefficientYLiftWhenZNegativeFlow);
  number("coefficientZLiftWhenXPositiveFlow", d.coefficientZLiftWhenXPositiveFlow);
  number("coefficientZLiftWhenXNegativeFlow", d.coefficientZLiftWhenXNegativeFlow);
  number("coefficientZLiftWhenYPositiveFlow", d.coefficientZLiftWhenYPositiveFlow);
  number("coefficientZLiftWhenYNegativeFlow", d.coefficientZLiftWhenYNegativeFlow);

  d.lineRenderer.reset(lineRendererFor(n));

  // The short spelling is read first, so the full field name wins when both are present. The same
  // holds for the exponent.
  number("wash", d.propWashFactor);
  number("propWashFactor", d.propWashFactor);
  number("exponent", d.coefficientExponent);
  number("coefficientExponent", d.coefficientExponent);
}

// Fills a pivot from its node's name in four stages: the axis, the angle offsets, the three input
// channels and the overall limits. As with surfaces, a missing key keeps the default and the later
// of two spellings wins.
void GAircraft::readPivotParameters(LabeledSurfacePivotDesc& d, engine::Node& n) {
  const std::string& s = n.name();
  d.gameObject.reset(&n);
  using Axis = GPivot::TAxisOrientation;
  // Tests the whole list without stopping at the first match, so the result is the same as a plain
  // or but hasLabel is called for each label.
  auto any = [&](std::initializer_list<const char*> labels) {
    bool found = false;
    for (const char* l : labels) found = hasLabel(s, l) || found;
    return found;
  };
  // The three axis tests are separate ifs, so the last match wins: a name with both
  // "_pivotforward_" and "_up_" turns about up, and one that also has "_right_" turns about right.
  if (any({"_forward_", "_fwd_", "_pivotforward_", "_pivotfwd_", "_pivot:forward_", "_pivot:fwd_"})) {
    d.rotationPivotAxis = Axis::forward;
    log("  " + s + " axis_rotation is <forward>");
  }
  if (any({"_up_", "_pivotup_", "_pivot:up_"})) {
    d.rotationPivotAxis = Axis::up;
    log("  " + s + " axis_rotation is <up>");
  }
  if (any({"_right_", "_pivotright_", "_pivot:right_"})) {
    d.rotationPivotAxis = Axis::right;
    log("  " + s + " axis_rotation is <right>");
  }

  auto number = [&](const char* key, float& field) { field = ReplaceFloatIgnoreCase(s, key, field); };
  // Several spellings write the same offset. Among those for forward, rotationAroundForwardOffset
  // is read last and so beats the short ones.
  number("offsetfwd", d.rotationAroundForwardOffset);
  number("offsetforward", d.rotationAroundForwardOffset);
  number("offsetup", d.rotationAroundUpOffset);
  number("offsetright", d.rotationAroundRightOffset);
  number("fwdoffset", d.rotationAroundForwardOffset);
  number("forwardoffset", d.rotationAroundForwardOffset);
  number("rotationAroundForwardOffset", d.rotationAroundForwardOffset);
  number("upoffset", d.rotationAroundUpOffset);
  number("rotationAroundUpOffset", d.rotationAroundUpOffset);
  number("rightoffset", d.rotationAroundRightOffset);
  number("rotationAroundRightOffset", d.rotationAroundRightOffset);

  // One row per channel: the keys to look up beside pointers to the fields they fill. The pointers
  // lead into the descriptor being read, so the table must not outlive this call.
  struct Channel {
    const char* sourceKey;
    const char* nameKey;
    const char* minKey;
    const char* minField;
    const char* maxKey;
    const char* maxField;
    const char* mulKey;
    const char* mulField;
    GPivot::TAxisSource* source;
    std::string* sourceName;
    float* angleMin;
    float* angleMax;
    float* turns;
  };
  Channel channels[] = {
      {"axis1", "ch1SourceName", "axis1min", "ch1PivotAngleWhenMin", "axis1max", "ch1PivotAngleWhenMax", "axis1mul",
       "ch1PivotTurnsPerUnit", &d.ch1Source, &d.ch1SourceName, &d.ch1PivotAngleWhenMin, &d.ch1PivotAngleWhenMax,
       &d.ch1PivotTurnsPerUnit},
      {"axis2", "ch2SourceName", "axis2min", "ch2PivotAngleWhenMin", "axis2max", "ch2PivotAngleWhenMax", "axis2mul",
       "ch2PivotTurnsPerUnit", &d.ch2Source, &d.ch2SourceName, &d.ch2PivotAngleWhenMin, &d.ch2PivotAngleWhenMax,
       &d.ch2PivotTurnsPerUnit},
      {"axis3", "ch3SourceName", "axis3min", "ch3PivotAngleWhenMin", "axis3max", "ch3PivotAngleWhenMax", "axis3mul",
       "ch3PivotTurnsPerUnit", &d.ch3Source, &d.ch3SourceName, &d.ch3PivotAngleWhenMin, &d.ch3PivotAngleWhenMax,
       &d.ch3PivotTurnsPerUnit},
  };
  // The source is derived from the axis key's text before the source-name key is read. The latter
  // can thus change the stored name without changing the source. When the source is already "any",
  // the stored free name is the fallback; otherwise it is the source's own name.
  for (Channel& c : channels) {
    std::string def =
        *c.source == GPivot::TAxisSource::any ? *c.sourceName : std::string(GPivot::fromTAxisSource(*c.source));
    *c.sourceName = ReplaceStringIgnoreCase(s, c.sourceKey, def);
    *c.source = GPivot::toTAxisSource(*c.sourceName);
    *c.sourceName = ReplaceStringIgnoreCase(s, c.nameKey, *c.sourceName);
    // For each of the three values the short key comes first and the field name second, so
    // ch1PivotAngleWhenMin overrides axis1min.
    number(c.minKey, *c.angleMin);
    number(c.minField, *c.angleMin);
    number(c.maxKey, *c.angleMax);
    number(c.maxField, *c.angleMax);
    number(c.mulKey, *c.turns);
    number(c.mulField, *c.turns);
  }

  // These limits belong to the whole pivot, apart from the minimum and maximum angles of the
  // channels above.
  number("min", d.limitMin);
  number("limitMin", d.limitMin);
  number("max", d.limitMax);
  number("limitMax", d.limitMax);
}

// Works in stages that depend on each other: the preset lays down values, the type is settled, the
// type decides where the rpm key goes, then short keys and finally full field names are read. Each
// stage can override the ones before it, so a preset is a starting point and not a lock.
void GAircraft::readDriveParameters(LabeledSurfaceDriveDesc& d, engine::Node& n) {
  const std::string& s = n.name();
  d.gameObject.reset(&n);
  using Type = GDrive::TDriveType;
  auto number = [&](const char* key, float& field) { field = ReplaceFloatIgnoreCase(s, key, field); };

  // Lowered so that the preset's case does not matter; the names it is compared with must be lower
  // case too.
  const std::string preset = lowered(ReplaceStringIgnoreCase(s, "preset", ""));
  // Later reads take these values as fallbacks. A name with this preset and bladeNumber:6 gets six
  // blades and keeps the preset's mass and length unless it sets those as well.
  if (preset == lowered("attackHelicopter")) {
    d.type = Type::rotor_basic;
    d.bladeMass = 100.0f;
    d.bladeLength = 5.0f;
    d.bladeNumber = 4;
    d.throttleAfterburner = 12857.0f;
    d.throttleMax = 12857.0f;
    d.throttleRpmConversionFilter = 0.00005f;
    d.shaftOutputPivotId = "drive1";
  } else if (preset == "acrobatic") {
    // Leaves the type alone, so the default or an explicit type key decides it.
    d.throttleRpmConversionRatio = 23000.0f;
    d.throttleAfterburner = 1.0f;
    d.throttleMax = 1.0f;
    d.shaftOutputPivotId = "drive1";
  } else if (assemblyTrace && ReplaceIsSetIgnoreCase(s, "preset")) {
    // Reached when the key is present with a name that matches neither preset; a drive with no
    // preset key gives no note.
    note("_preset:" + preset + "_: not a known preset, nothing applied (attackHelicopter, acrobatic)");
  }

  // The type's own name is the fallback, so a type set by the preset survives when the name gives
  // none.
  const std::string typeName = ReplaceStringIgnoreCase(s, "type", GDrive::fromTDriveType(d.type));
  d.type = GDrive::toTDriveType(typeName);
  // An unknown name also comes back as basic, so the enum alone cannot show the mistake. Comparing
  // the text as well tells a request for basic from a fallback.
  if (d.type == Type::basic && typeName != "basic")
    noteUnknownName("type", typeName, "basic",
                    "basic, propeller, rotor, tailrotor, turbofan, sin, cos, rotor_basic, forward_rotor2, up_rotor2, "
                    "right_rotor2 and their short forms");

  // The same rpm key fills a target speed for the rotor types listed here and the conversion ratio
  // for the others, so the type must be final by now. The power key is read for the three rotor2
  // types.
  if (d.type == Type::rotor_basic) {
    number("rpms", d.theoreticalTargetRpms);
  } else if (d.type == Type::forward_rotor2 || d.type == Type::up_rotor2 || d.type == Type::right_rotor2) {
    number("rpms", d.theoreticalTargetRpms);
    number("power", d.theoreticalEnginePower);
  } else {
    number("rpms", d.throttleRpmConversionRatio);
  }

  // The order makes `force` set both levels and lets dryForce and aftForce win over it.
  number("dryForce", d.throttleAfterburner);
  // This crossed pair lets one key serve both levels: dryForce:80 alone ends as 80 and 80. The
  // straight pair below then sorts them out: with dryForce:80 and aftForce:120 the maximum ends at
  // 80 and the afterburner at 120. With force:100 and aftForce:120 they end at 100 and 120.
  number("aftForce", d.throttleMax);
  number("force", d.throttleMax);
  number("force", d.throttleAfterburner);
  number("idleForce", d.throttleIdle);
  number("dryForce", d.throttleMax);
  number("aftForce", d.throttleAfterburner);

  // Writes the field that the rpm key fills for most drive types, and wins over it when both are
  // given. The full field name further down wins over both.
  number("conversion", d.throttleRpmConversionRatio);
  number("conversionFilter", d.throttleRpmConversionFilter);
  number("mass", d.bladeMass);
  // One width sets both ends of the blade; bladeWidthMin and bladeWidthMax are read later and can
  // then make them differ.
  number("bladeWidth", d.bladeWidthMin);
  number("bladeWidth", d.bladeWidthMax);
  d.powered = ReplaceBoolIgnoreCase(s, "powered", d.powered);
  number("poweredFactor", d.poweredFactor);
  number("poweredFactorFilter", d.poweredFactorFilter);

  // Ties a control's two keys to the selector and pivot name they set. The order of the rows does
  // not matter, since each row touches its own two fields.
  struct Selector {
    const char* pivotKey;
    const char* selectorKey;
    GDrive::TDrivePowerControlBy* selector;
    std::string* pivotName;
  };
  Selector selectors[] = {
      {"powerControlByPivot", "powerControlBy", &d.powerControlBy, &d.powerControlByPivot},
      {"powerCollectiveControlByPivot", "powerCollectiveControlBy", &d.powerCollectiveControlBy,
       &d.powerCollectiveControlByPivot},
      {"powerCyclicForwardControlByPivot", "powerCyclicForwardControlBy", &d.powerCyclicForwardControlBy,
       &d.powerCyclicForwardControlByPivot},
      {"powerCyclicSideControlByPivot", "powerCyclicSideControlBy", &d.powerCyclicSideControlBy,
       &d.powerCyclicSideControlByPivot},
  };
  for (Selector& sel : selectors) {
    // Naming a pivot implies control by pivot, but as this comes first an explicit selector still
    // wins. With powerControlByPivot:p1 and powerControlBy:throttle the selector is throttle, and
    // p1 is stored all the same.
    if (ReplaceIsSetIgnoreCase(s, sel.pivotKey)) *sel.selector = GDrive::TDrivePowerControlBy::pivot;
    const std::string by = ReplaceStringIgnoreCase(s, sel.selectorKey, GDrive::fromTDrivePowerControlBy(*sel.selector));
    *sel.selector = GDrive::toTDrivePowerControlBy(by);
    // The default value doubles as the result for an unknown word, so the text is checked too; its
    // two accepted spellings pass without a note.
    if (*sel.selector == GDrive::TDrivePowerControlBy::defaultvalue && by != "defaultvalue" && by != "default")
      noteUnknownName(sel.selectorKey, by, "defaultvalue", "defaultvalue, throttle, pivot, elevator, ailerons, rudder");
    *sel.pivotName = ReplaceStringIgnoreCase(s, sel.pivotKey, *sel.pivotName);
  }

  // From here the keys are the field names themselves, and they override the short forms above.
  // For example, force:100 with throttleMax:150 leaves the maximum at 150 and the afterburner at
  // 100.
  number("throttleIdle", d.throttleIdle);
  number("throttleMax", d.throttleMax);
  number("throttleAfterburner", d.throttleAfterburner);
  number("throttleRpmConversionRatio", d.throttleRpmConversionRatio);
  number("throttleRpmConversionFilter", d.throttleRpmConversionFilter);
  number("theoreticalTargetRpms", d.theoreticalTargetRpms);
  number("theoreticalEnginePower", d.theoreticalEnginePower);
  number("throttleBiasOffset", d.throttleBiasOffset);
  number("throttleBiasMultiplier", d.throttleBiasMultiplier);
  number("throttleForwardRearOffset", d.throttleForwardRearOffset);
  number("throttleLeftRightOffset", d.throttleLeftRightOffset);
  number("yawForceMultiplier", d.yawForceMultiplier);
  number("dumperForceMultiplier", d.dumperForceMultiplier);
  number("commonFilter", d.commonFilter);
  number("pitchFilter", d.pitchFilter);
  number("rollFilter", d.rollFilter);
  number("yawFilter", d.yawFilter);
  number("dumperFilter", d.dumperFilter);
  number("bladeMass", d.bladeMass);
  // The count is read as a float and rounded, so 2.5 gives 2 blades and 3.5 gives 4. An infinite
  // value or one that is not a number keeps the previous count. Neither zero nor a negative count
  // is rejected here.
  d.bladeNumber = roundHalfEven(ReplaceFloatIgnoreCase(s, "bladeNumber", static_cast<float>(d.bladeNumber)),
                                d.bladeNumber);
  number("bladeLength", d.bladeLength);
  number("bladeWidthMin", d.bladeWidthMin);
  number("bladeWidthMax", d.bladeWidthMax);
  number("bladeDepth", d.bladeDepth);
  number("bladeAngleYaw", d.bladeAngleYaw);
  number("bladeAnglePitch", d.bladeAnglePitch);
  number("bladeShapeCoefficient", d.bladeShapeCoefficient);
  d.bladeWashEnabled = ReplaceBoolIgnoreCase(s, "bladeWashEnabled", d.bladeWashEnabled);
  number("bladeWashRadiusNormal", d.bladeWashRadiusNormal);
  number("bladeWashRadiusTangent", d.bladeWashRadiusTangent);
  number("bladeWashFactor", d.bladeWashFactor);
  number("bladeWashSpread", d.bladeWashSpread);
  number("rotorCollectiveBias", d.rotorCollectiveBias);
  number("rotorCollectiveCoefficient", d.rotorCollectiveCoefficient);
  number("rotorCyclicForwardCoefficient", d.rotorCyclicForwardCoefficient);
  number("rotorCyclicSideCoefficient", d.rotorCyclicSideCoefficient);
  number("rotorAutorotationCoefficient", d.rotorAutorotationCoefficient);
  // Each component has two spellings, with a dot and with a capital letter; the second is read
  // later and wins. Components not named keep their values.
  number("basicRotorTailOffset.x", d.basicRotorTailOffset.x);
  number("basicRotorTailOffset.y", d.basicRotorTailOffset.y);
  number("basicRotorTailOffset.z", d.basicRotorTailOffset.z);
  number("basicRotorTailOffsetX", d.basicRotorTailOffset.x);
  number("basicRotorTailOffsetY", d.basicRotorTailOffset.y);
  number("basicRotorTailOffsetZ", d.basicRotorTailOffset.z);
  number("basicRotorBladeForcePoint", d.basicRotorBladeForcePoint);
  number("basicRotorAirdensityBias", d.basicRotorAirdensityBias);
  number("basicRotorAirdensityExp", d.basicRotorAirdensityExp);

  // The nine pointers are matched by position with the suffix table below, so a change in the
  // order of one must be made in the other. A mismatch would compile and put values into the wrong
  // fields.
  struct Overspeed {
    const char* axis;
    float* f[9];
    int* vibratorId;
  };
  Overspeed overspeeds[] = {
      {"Pitch",
       {&d.overspeedPitchFactor, &d.overspeedPitchFactorExponent, &d.overspeedPitchFactorAtSpeed,
        &d.overspeedPitchFactorMin, &d.overspeedPitchFactorMax, &d.overspeedPitchFactorOffsetSpeed,
        &d.overspeedPitchFactorOffsetValue, &d.overspeedPitchFactorMultiplier, &d.overspeedPitchFactorVibration},
       &d.overspeedPitchFactorVibratorId},
      {"Roll",
       {&d.overspeedRollFactor, &d.overspeedRollFactorExponent, &d.overspeedRollFactorAtSpeed,
        &d.overspeedRollFactorMin, &d.overspeedRollFactorMax, &d.overspeedRollFactorOffsetSpeed,
        &d.overspeedRollFactorOffsetValue, &d.overspeedRollFactorMultiplier, &d.overspeedRollFactorVibration},
       &d.overspeedRollFactorVibratorId},
      {"Yaw",
       {&d.overspeedYawFactor, &d.overspeedYawFactorExponent, &d.overspeedYawFactorAtSpeed, &d.overspeedYawFactorMin,
        &d.overspeedYawFactorMax, &d.overspeedYawFactorOffsetSpeed, &d.overspeedYawFactorOffsetValue,
        &d.overspeedYawFactorMultiplier, &d.overspeedYawFactorVibration},
       &d.overspeedYawFactorVibratorId},
  };
  static constexpr const char* kSuffixes[] = {"",           "Exponent",    "AtSpeed",     "Min",      "Max",
                                              "OffsetSpeed", "OffsetValue", "Multiplier", "Vibration"};
  for (Overspeed& o : overspeeds) {
    // Builds the key from its parts: "overspeed", "Pitch", "Factor" and the suffix "AtSpeed" give
    // overspeedPitchFactorAtSpeed. The first suffix adds nothing, so the base is itself a key.
    const std::string base = std::string("overspeed") + o.axis + "Factor";
    for (int i = 0; i < 9; ++i) number((base + kSuffixes[i]).c_str(), *o.f[i]);
    *o.vibratorId = roundDown(ReplaceFloatIgnoreCase(s, base + "VibratorId", static_cast<float>(*o.vibratorId)),
                              *o.vibratorId);
  }

  number("climbReductionWithSpeed", d.climbReductionWithSpeed);
  number("climbReductionWithSpeedAtSpeed", d.climbReductionWithSpeedAtSpeed);
  number("climbReductionWithVerticalSpeed", d.climbReductionWithVerticalSpeed);
  number("climbReductionWithVerticalSpeedAtSpeed", d.climbReductionWithVerticalSpeedAtSpeed);
  number("basicRotorVariationMultiplier", d.basicRotorVariationMultiplier);
  number("basicRotorVelocityFactor", d.basicRotorVelocityFactor);
  number("basicRotorProjectedVelocityFactor", d.basicRotorProjectedVelocityFactor);
  number("basicRotorProjectedVelocityMultiplier", d.basicRotorProjectedVelocityMultiplier);
  number("basicRotorProjectedVelocityForwardOffset", d.basicRotorProjectedVelocityForwardOffset);
  number("basicRotorProjectedVelocityRearOffset", d.basicRotorProjectedVelocityRearOffset);
  number("basicRotorProjectedVelocityLeftOffset", d.basicRotorProjectedVelocityLeftOffset);
  number("basicRotorProjectedVelocityRightOffset", d.basicRotorProjectedVelocityRightOffset);

  // Read last, so it replaces the output pivot that a preset filled in.
  d.shaftOutputPivotId = ReplaceStringIgnoreCase(s, "pivotId", d.shaftOutputPivotId);
  d.lineRenderer.reset(lineRendererFor(n));
}

// Sorts the cameras by node name with a bubble sort that steps over the other markers, whose slots
// stay put. Slots holding camera C, a speed marker and camera A become A, the marker, C. Whole
// entries are swapped, so a camera's pivot id and rotation flag move with it.
void GAircraft::SortCameras() {
  // Compares without regard to case, character by character, and puts the shorter name first when
  // one begins the other. Digits are not read as numbers: "cam10" comes before "cam2".
  auto before = [](const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
  };
  // A marker whose node is gone yields a name with no characters, which sorts ahead of named ones
  // and avoids reading through a null pointer.
  auto nameOf = [](const LabeledSurfaceMiscDesc& d) -> std::string {
    engine::Node* n = d.gameObject.get();
    return n ? n->name() : std::string();
  };
  int cameras = 0;
  for (int i = 0; i < labeled_surfacemisc_count; ++i) cameras += labeled_surfacemisc[static_cast<std::size_t>(i)].cameraPosition;
  // Each pass carries the largest remaining name to the last camera slot, so as many passes as
  // there are cameras are enough.
  for (int pass = 0; pass < cameras; ++pass) {
    int previous = -1;
    for (int i = 0; i < labeled_surfacemisc_count; ++i) {
      LabeledSurfaceMiscDesc& cur = labeled_surfacemisc[static_cast<std::size_t>(i)];
      if (!cur.cameraPosition) continue;
      if (previous >= 0) {
        LabeledSurfaceMiscDesc& prev = labeled_surfacemisc[static_cast<std::size_t>(previous)];
        // Swaps on strictly less, so cameras with equal names keep the order in which the walk
        // found them.
        if (before(nameOf(cur), nameOf(prev))) std::swap(prev, cur);
      }
      // Correct after a swap too: slot i then holds the larger of the two names, which is the one
      // to compare with the next camera.
      previous = i;
    }
  }
}

// Makes a node's line ready for a trail. It finds or adds the renderer without looking at the line
// renderer switch, so callers check that first; the trail's width, colours and material must be
// filled in before the call.
void GAircraft::prepareTrailLine(engine::Node& n, GTrailFields& t) {
  engine::LineRenderer* l = n.getComponent<engine::LineRenderer>();
  if (!l) l = n.addComponent<engine::LineRenderer>();
  t.lineRenderer.reset(l);
  // Both buffers get the full number of points at once and the vertex count starts at zero, so the
  // trail begins with none in use.
  t.linePoints.assign(surfacetrails_points, engine::Vector3{});
  t.linePointsEnabled.assign(surfacetrails_points, false);
  t.lineVertices = 0;
  // The line's points are kept at their longest from here, so the trail stage never grows them.
  l->setPositionCount(surfacetrails_points);
  // Back to zero so that no line shows until the trail has points.
  l->setPositionCount(0);
  // A node name cannot hold "/", so a label writes "particles.alpha blended" for
  // "Particles/Alpha Blended"; the name as written is tried first.
  const std::string& materialName = t.materialName;
  std::string slashed = materialName;
  std::replace(slashed.begin(), slashed.end(), '.', '/');
  // Tries the name as written as a shader, then as a resource, then the slashed form in the same
  // order, and stops at the first success. If the four attempts fail the note is made and the
  // setup goes on.
  if (!l->setMaterialFromShader(materialName) && !l->setMaterialFromResource(materialName) &&
      !l->setMaterialFromShader(slashed) && !l->setMaterialFromResource(slashed))
    note("material \"" + materialName + "\" is neither a shader nor a material: the line keeps its material");
  l->setTextureScale({static_cast<float>(surfacetrails_points), 1.0f});
  l->setColors(t.startColor, t.endColor);
  // Widths are given at full size and scaled with the simulation: 0.1 at a scale of 0.5 is drawn
  // 0.05 wide.
  l->setWidth(t.startWidth * globalSimulationScale, t.endWidth * globalSimulationScale);
}

// Finds trails and links them to surfaces by id. It must run after FindNodes has finished, because
// a trail may come before its surface in the tree and the lookups need complete surface lists.
// Depth limit, skipping of inactive nodes and clearing at depth 0 follow the first walk.
void GAircraft::FindNodes2ndPass(engine::Node& e, int r) {
  if (r == 0) {
    surfacetrails.assign(surfacetrails_maxcount, {});
    surfacetrails_count = 0;
    labeled_surfacetrails.assign(labeled_surfacetrails_maxcount, {});
    labeled_surfacetrails_count = 0;
  }
  // Runs through the whole list without stopping, so the last surface with the id wins. With no
  // match the index passed in comes back unchanged. Ids are compared exactly, case included.
  auto lastSurfaceIndex = [this](const std::string& id, int current) {
    for (int i = 0; i < surfaces_count; ++i)
      if (GSurface* g = surfaces[static_cast<std::size_t>(i)].get(); g && g->id == id) current = i;
    return current;
  };
  for (std::size_t i = 0; i < e.childCount(); ++i) {
    engine::Node& n = *e.child(i);
    if (!n.activeSelf()) continue;
    const std::string& name = n.name();
    if (assemblyTrace) assemblyTrace->current = &n;

    if (GTrail* gt = n.getComponent<GTrail>()) {
      // With line renderers off no trail is stored, since a trail has nothing to draw with; the
      // branches below keep that case apart from a full list in the notes.
      if (initializeLineRenderersHold && surfacetrails_count < surfacetrails_maxcount) {
        surfacetrails[static_cast<std::size_t>(surfacetrails_count++)].reset(gt);
        // Resolved once here, so the index is tied to the order of the list filled by the first
        // walk. A new first walk calls for a new second one.
        gt->surfaceId_int = lastSurfaceIndex(gt->surfaceId, gt->surfaceId_int);
        if (!gt->surfaceId.empty() && gt->surfaceId_int < 0) note("surfaceId \"" + gt->surfaceId + "\" names no surface");
        prepareTrailLine(n, *gt);
      } else if (initializeLineRenderersHold) {
        noteFull("surfacetrails", "GTrail");
      } else {
        note("initializeLineRenderers is off: no trail is discovered");
      }
      log(name + " has GTrail");
    } else if (hasLabel(name, "_trail_")) {
      log(name + " has <Labeled>Surface");
      if (initializeLineRenderersHold && labeled_surfacetrails_count < labeled_surfacetrails_maxcount) {
        LabeledSurfaceTrailDesc& d = labeled_surfacetrails[static_cast<std::size_t>(labeled_surfacetrails_count++)];
        d = LabeledSurfaceTrailDesc{};
        d.gameObject.reset(&n);
        // One width sets both ends, and the two keys below can then change either: width:0.2 with
        // endWidth:0 tapers from 0.2 to 0.
        d.startWidth = ReplaceFloatIgnoreCase(name, "width", d.startWidth);
        d.endWidth = ReplaceFloatIgnoreCase(name, "width", d.endWidth);
        d.startWidth = ReplaceFloatIgnoreCase(name, "startWidth", d.startWidth);
        d.endWidth = ReplaceFloatIgnoreCase(name, "endWidth", d.endWidth);
        const std::string mode = ReplaceStringIgnoreCase(name, "mode", GTrail::fromTTrailMode(d.mode));
        d.mode = GTrail::toTTrailMode(mode);
        // Checks the text and not the enum, because an unknown mode has already turned into
        // standard by this point.
        if (mode != "standard" && mode != "throttle") noteUnknownName("mode", mode, "standard", "standard, throttle");
        d.materialName = ReplaceStringIgnoreCase(name, "material", d.materialName);
        d.materialName = ReplaceStringIgnoreCase(name, "materialName", d.materialName);
        d.surfaceId = ReplaceStringIgnoreCase(name, "surfaceId", d.surfaceId);
        // Looks among the component surfaces first. The loop below then searches the labelled
        // ones, and a match there replaces this index; again the last match wins.
        d.surfaceId_int = lastSurfaceIndex(d.surfaceId, d.surfaceId_int);
        for (int k = 0; k < labeled_surfaces_count; ++k)
          if (labeled_surfaces[static_cast<std::size_t>(k)].id == d.surfaceId) d.surfaceId_int = k;
        // A negative index counts as no surface found. The trail is kept and its line is prepared
        // all the same.
        if (!d.surfaceId.empty() && d.surfaceId_int < 0) note("surfaceId \"" + d.surfaceId + "\" names no surface");
        prepareTrailLine(n, d);
      } else if (initializeLineRenderersHold) {
        noteFull("labeled_surfacetrails", "trail");
      } else {
        note("initializeLineRenderers is off: no trail is discovered");
      }
    }

    // Reached for trail nodes and others alike, so trails may be nested below other trails.
    if (r <= kMaxDepth) FindNodes2ndPass(n, r + 1);
  }
  if (r == 0 && assemblyTrace) assemblyTrace->current = nullptr;
}

}  // namespace kit
