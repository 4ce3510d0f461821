#pragma once
// Face shapes and flow behaviours of aerodynamic surfaces: the names read from node labels and
// the drag and lift coefficients each shape gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/aero/GSurface.h"

namespace kit {

using TSurfaceShapeType = GSurfaceTypes::TSurfaceShapeType;
using TSurfaceBehaviourType = GSurfaceTypes::TSurfaceBehaviourType;

struct SurfaceShapes {
  /// Drag coefficient of a face; `parent_shape` resolves to `parent_shape_`, `custom_shape` gives
  /// `custom_value`, table entries without a value give `default_value`.
  static float dragFromTSurfaceShapeTypeV(TSurfaceShapeType shape, TSurfaceShapeType parent_shape_,
                                          float custom_value, float default_value);
  /// Lift coefficient across the face's flow (the "H" family).
  static float liftFromTSurfaceShapeTypeH(TSurfaceShapeType shape, TSurfaceShapeType parent_shape_,
                                          float custom_value, float default_value);
  /// Lift coefficient along the face's up (the "V" family).
  static float liftFromTSurfaceShapeTypeV(TSurfaceShapeType shape, TSurfaceShapeType parent_shape_,
                                          float custom_value, float default_value);

  static TSurfaceBehaviourType behaviourFromTSurfaceBehaviourType(TSurfaceBehaviourType behaviour,
                                                                  TSurfaceBehaviourType parent_behaviour,
                                                                  TSurfaceBehaviourType default_behaviour);
  static bool laminarFromTSurfaceBehaviourType(TSurfaceBehaviourType behaviour) {
    return behaviour == TSurfaceBehaviourType::laminar_analysis;
  }

  /// The first shape name (in the fixed test order) that `parameter` contains, else `previous`.
  static TSurfaceShapeType shapeTypeFromParameter(std::string_view parameter, TSurfaceShapeType previous);
  /// As above; `end` is the position just behind the matched name, 0 when nothing matched.
  static TSurfaceShapeType shapeTypeFromParameterReturnEndPosition(std::string_view parameter,
                                                                   TSurfaceShapeType previous, std::size_t& end);
  static TSurfaceShapeType toTSurfaceShapeType(std::string_view s) {
    return shapeTypeFromParameter(s, TSurfaceShapeType::unknown);
  }
  /// "default", "custom", "parent", then the enumeration's names; "unknown" from 30 on.
  static const char* fromTSurfaceShapeType(TSurfaceShapeType s);
};

}  // namespace kit
