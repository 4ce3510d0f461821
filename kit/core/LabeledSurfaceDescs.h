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

struct LabeledSurfaceTrailDesc : GTrailTypes {
  engine::Ref<engine::Node> gameObject;
  TTrailMode mode = TTrailMode::standard;
  int surfaceId_int = -1;
  std::string surfaceId;
  float startWidth = 0.0f;  ///< simulation metres
  float endWidth = 0.05f;   ///< simulation metres
  engine::Color startColor{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Color endColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::string materialName = "Particles/Additive";
  float forceThreshold = 100.0f;
  float speedThreshold = 150.0f;
  float heightThreshold = 80000.0f;  ///< m
  engine::Ref<engine::LineRenderer> lineRenderer;
  std::vector<engine::Vector3> linePoints;
  std::vector<bool> linePointsEnabled;
  int linePoint = 0;
};

}  // namespace kit
