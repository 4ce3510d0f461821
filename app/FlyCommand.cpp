/*
 * Flies a kit aircraft file in a window. flyCommand first inspects the file with no window open,
 * then rewrites the arguments to name the airfield scene and calls runWindow with two hooks.
 * afterLoad uses placeOnRunway to build the aircraft into the loaded scene and notes its start;
 * atEnd prints where it finished relative to that start. The hooks share flyCommand's locals by
 * reference, so they may be called only while runWindow is running.
 */
#include "app/FlyCommand.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>

#include "app/CommandLine.h"
#include "app/WindowRunner.h"
#include "engine/content/ContentFolder.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "kit/aux/GSCameraAux.h"
#include "kit/core/AircraftFile.h"
#include "kit/core/AssemblyReport.h"
#include "kit/core/GAircraft.h"

namespace app {
namespace {

/// The lowest world height of the aircraft's colliders and fully extended wheels.
float lowestPoint(engine::Node& root) {
  // Infinity survives when the aircraft has no colliders at all; placeOnRunway tests for that
  // before moving anything.
  float lowest = std::numeric_limits<float>::infinity();
  std::vector<engine::Collider*> colliders;
  root.getComponentsInChildren(colliders);
  for (engine::Collider* c : colliders) {
    const engine::Transform& t = c->transform();
    if (auto* w = dynamic_cast<engine::WheelCollider*>(c)) {
      const engine::Vector3 centre = t.transformPoint(w->center());
      // The wheel is measured straight down in world space with its suspension at full travel: a
      // centre at 1.0 m, travel of 0.3 m and a radius of 0.25 m reach down to 0.45 m.
      lowest = std::min(lowest, centre.y - w->suspensionDistance() - w->radius());
      continue;
    }
    const engine::ShapeDesc d = c->shapeDesc();
    // For shapes other than boxes only the centre is counted, not the extent.
    if (d.kind != engine::ShapeDesc::Kind::Box) {
      lowest = std::min(lowest, t.transformPoint(d.center).y);
      continue;
    }
    // The three low bits of i pick the sign on each axis: i = 5 is binary 101 and gives +x, -y,
    // +z. All eight corners are tried because the lowest one depends on how the box is turned.
    for (int i = 0; i < 8; ++i) {
      const engine::Vector3 corner{d.center.x + ((i & 1) ? d.halfExtents.x : -d.halfExtents.x),
                                   d.center.y + ((i & 2) ? d.halfExtents.y : -d.halfExtents.y),
                                   d.center.z + ((i & 4) ? d.halfExtents.z : -d.halfExtents.z)};
      lowest = std::min(lowest, t.transformPoint(corner).y);
    }
  }
  return lowest;
}

}  // namespace

kit::GAircraft* placeOnRunway(engine::Scene& scene, const std::filesystem::path& file, std::string& error) {
  // The assembly's diagnostics are the inspector's business; the window keeps the log quiet.
  kit::GAircraft* aircraft = kit::AircraftFile::instantiate(file, scene, error);
  if (!aircraft) return nullptr;
  aircraft->globalDebugNodes = false;
  engine::Node& root = aircraft->node();
  if (engine::Node* start = scene.findNode("Start")) {
    // The pose has to be set before lowestPoint is asked, since it measures world heights. Without
    // a "Start" node the aircraft stays where it was built.
    root.transform().setPositionAndRotation(start->transform().position(), start->transform().rotation());
    // On its wheels (or skids), just touching the runway.
    const float lowest = lowestPoint(root);
    // Shifts the aircraft vertically until its lowest point is 2 cm above the start: with the
    // start at 10 m and the lowest point at 9.2 m it rises by 0.82 m, to 10.02 m.
    if (std::isfinite(lowest))
      root.transform().setPosition(root.transform().position() +
                                   engine::Vector3{0.0f, start->transform().position().y - lowest + 0.02f, 0.0f});
  }
  // The pointer steers the camera's orbit: it starts in the middle, straight behind.
  engine::Input::setMousePosition(
      {static_cast<float>(engine::Input::screenWidth()) / 2.0f, static_cast<float>(engine::Input::screenHeight()) / 2.0f});
  // A rig already on the root node keeps its own settings.
  if (!root.getComponent<kit::GSCameraAux>()) {
    auto* rig = root.addComponent<kit::GSCameraAux>();
    rig->cameraExternalEnabled = true;  // the chase view first; C goes to the cockpit
    rig->skyboxRenderingEnabled = true;
    rig->fogRenderingEnabled = true;
    rig->cameraExternalDistance = 0.7f;  // 14 m behind and 7 m above: the aircraft fills the view
  }
  return aircraft;
}

int flyCommand(const Args& args, std::ostream& out, std::ostream& err) {
  // The window's options are listed although only content-dir is read here; otherwise the parse
  // would stop at them as unknown, or count their values as aircraft files.
  CommandLine cl(args, {"screenshot", "screenshot-after", "frames", "frame-length", "input", "data-dir", "content-dir", "size", "ads", "quality"},
                 {"fullscreen", "no-vsync", "quiet"});
  if (!cl.ok() || cl.positional().size() != 1) {
    err << "airborne fly: "
        << (!cl.ok() ? cl.error() : cl.positional().empty() ? std::string("which aircraft file?")
                                                            : "one aircraft file only, not also \"" + cl.positional()[1] + "\"")
        << "\nusage: airborne " << kFlyUsage << "\n";
    return 2;
  }
  const std::filesystem::path file = cl.positional()[0];
  // Checked as the inspector checks it, before any window opens.
  {
    std::string folderError;
    // An absent option is passed on as an empty text. The folder is chosen before the inspection
    // because prefab entries inside the aircraft file may resolve in it.
    if (!engine::ContentFolder::select(cl.value("content-dir").value_or(""), folderError)) {
      err << "airborne fly: " << folderError << "\n";
      return 2;
    }
    // The log's echo is silenced for the inspection and put back before the result is tested, so
    // the failure path restores it too. The report itself is dropped; only the verdict and the
    // error text are used.
    const bool echo = engine::Log::echo();
    engine::Log::setEcho(false);
    nlohmann::ordered_json report;
    std::string error;
    const bool ok = kit::AssemblyReport::inspectFile(file, report, error);
    engine::Log::setEcho(echo);
    if (!ok) {
      err << "airborne fly: " << error << "\n";
      return 2;
    }
  }

  Args windowArgs;
  // The file word is taken out so that only options reach the window runner. No --scene can be
  // among them, because the parse above refuses it as unknown, so the one appended below stands
  // alone.
  for (const std::string& a : args)
    if (a != cl.positional()[0]) windowArgs.push_back(a);
  windowArgs.insert(windowArgs.end(), {"--scene", kAirfieldScene});

  // These outlive the hooks' calls because runWindow is called, and returns, within this function.
  kit::GAircraft* aircraft = nullptr;
  float startHeight = 0.0f;
  engine::Vector3 startPosition;
  WindowHooks hooks;
  hooks.escapeQuits = true;
  hooks.afterLoad = [&](engine::Engine& e, std::string& error) {
    aircraft = placeOnRunway(e.scene(), file, error);
    if (!aircraft) return false;
    startPosition = aircraft->transform().position();
    startHeight = startPosition.y;
    return true;
  };
  hooks.atEnd = [&](engine::Engine&, std::ostream& o) {
    // Still null when no aircraft was placed, and then there is nothing to report.
    if (!aircraft) return;
    const engine::Vector3 p = aircraft->transform().position();
    const engine::Rigidbody* body = aircraft->rigidbody();
    // Height is the vertical difference only, while the distance is a straight line in space: from
    // (0, 2, 0) to (30, 42, 0) it prints 40 m above and 50 m from the start. An aircraft without a
    // body is reported at 0 m/s.
    o << "airborne fly: " << aircraft->node().name() << " at (" << p.x << ", " << p.y << ", " << p.z << ") m, "
      << (body ? body->velocity().magnitude() : 0.0f) << " m/s, " << (p.y - startHeight) << " m above its start, "
      << (p - startPosition).magnitude() << " m from it" << (aircraft->isCrashed ? ", crashed" : "") << "\n";
  };
  return runWindow(windowArgs, out, err, &hooks);
}

}  // namespace app
