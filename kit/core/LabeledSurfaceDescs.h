#pragma once
// Descriptors of parts declared by node-name labels. Each mirrors its component field for field
// (the shared field structs keep the order and the defaults in one place), after the node
// reference `gameObject`.
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "kit/aero/GSurface.h"
#include "kit/aero/GTrail.h"
#include "kit/controls/GDrive.h"
#include "kit/controls/GPivot.h"

namespace kit {

struct LabeledSurfaceDesc : GSurfaceFields {
  engine::Ref<engine::Node> gameObject;
};

struct LabeledSurfacePivotDesc : GPivotFields {
  engine::Ref<engine::Node> gameObject;
};

struct LabeledSurfaceDriveDesc : GDriveFields {
  engine::Ref<engine::Node> gameObject;
};

/// Engine-speed and camera markers; no component counterpart.
struct LabeledSurfaceMiscDesc {
  engine::Ref<engine::Node> gameObject;
  bool lospeed = false;         ///< low-speed visual of an engine
  bool hispeed = false;         ///< high-speed visual of an engine
  bool cameraPosition = false;  ///< a camera position
  bool cameraCanRotate = true;
  std::string pivotId;          ///< pivot whose speed selects the visual
  float rpmThreshold = 360.0f;  ///< speed where the low-speed visual gives way
};

struct LabeledSurfaceTrailDesc : GTrailFields {
  engine::Ref<engine::Node> gameObject;
};

}  // namespace kit
