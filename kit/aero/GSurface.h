#pragma once
// An aerodynamic surface: a box on its node's local axes that meets the air flow. The same
// settings serve a GSurface component and a surface declared by the `_surface_` label
// (LabeledSurfaceDesc), so both carry GSurfaceFields.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"

namespace kit {

struct GSurfaceTypes {
  enum class TSurfaceShapeType : std::int32_t {
    default_shape = 0, custom_shape = 1, parent_shape = 2, plane = 3, sphere = 4, halfsphere = 5, cone = 6,
    cube = 7, rhombus = 8, cylinder = 9, long_cylinder = 10, short_cylinder = 11, streamline = 12,
    half_streamline = 13, naca_profile = 14, tsagib_profile = 15, npleq_profile = 16, npleqh_profile = 17,
    nplec_profile = 18, nplech_profile = 19, parsec_profile = 20, rosner_profile = 21, biconvex = 22, wedge = 23,
    cambered_plate = 24, vandevooren = 25, newman = 26, joukovsky = 27, helmboldkeune = 28, horten = 29,
    unknown = 30,
  };
  enum class TSurfaceBehaviourType : std::int32_t {
    default_behaviour = 0, parent_behaviour = 1, non_laminar_analysis = 2, laminar_analysis = 3,
  };
};

/// The settings and working state of one surface. What the lift-and-drag step reads, writes and
/// watches for changes every step comes first and in one piece (from `lastPosition` to
/// `surfaceDebug`), so that a step touches few cache lines of each surface; texts and links follow.
struct GSurfaceFields : GSurfaceTypes {
  engine::Vector3 lastPosition{};  ///< world, previous step
  engine::Vector3 drag{};          ///< last computed forces, world, simulation units
  engine::Vector3 lift{};
  bool surfaceEnable = true;
  bool surfaceEnableThin = true;
  bool surfaceEnablePositive = true;
  bool surfaceEnableNegative = true;
  bool surfaceEnableXPositive = false;
  bool surfaceEnableYPositive = false;
  bool surfaceEnableZPositive = false;
  bool surfaceEnableXNegative = false;
  bool surfaceEnableYNegative = false;
  bool surfaceEnableZNegative = false;
  TSurfaceShapeType shapeXPositive = TSurfaceShapeType::default_shape;
  TSurfaceShapeType shapeYPositive = TSurfaceShapeType::default_shape;
  TSurfaceShapeType shapeZPositive = TSurfaceShapeType::default_shape;
  TSurfaceShapeType shapeXNegative = TSurfaceShapeType::default_shape;
  TSurfaceShapeType shapeYNegative = TSurfaceShapeType::default_shape;
  TSurfaceShapeType shapeZNegative = TSurfaceShapeType::default_shape;
  TSurfaceBehaviourType behaviourXPositive = TSurfaceBehaviourType::parent_behaviour;
  TSurfaceBehaviourType behaviourYPositive = TSurfaceBehaviourType::parent_behaviour;
  TSurfaceBehaviourType behaviourZPositive = TSurfaceBehaviourType::parent_behaviour;
  TSurfaceBehaviourType behaviourXNegative = TSurfaceBehaviourType::parent_behaviour;
  TSurfaceBehaviourType behaviourYNegative = TSurfaceBehaviourType::parent_behaviour;
  TSurfaceBehaviourType behaviourZNegative = TSurfaceBehaviourType::parent_behaviour;
  float cachedXScale = 1.0f;  ///< node size along local X, simulation metres
  float cachedYScale = 1.0f;
  float cachedZScale = 1.0f;
  float cachedXSurface = 1.0f;  ///< face area Y·Z, simulation m²
  float cachedYSurface = 1.0f;  ///< X·Z
  float cachedZSurface = 1.0f;  ///< X·Y
  float coefficientXDragWhenXPositiveFlow = 1.0f;
  float coefficientYDragWhenYPositiveFlow = 1.0f;
  float coefficientZDragWhenZPositiveFlow = 1.0f;
  float coefficientXDragWhenXNegativeFlow = 1.0f;
  float coefficientYDragWhenYNegativeFlow = 1.0f;
  float coefficientZDragWhenZNegativeFlow = 1.0f;
  float coefficientXLiftWhenYPositiveFlow = 0.0f;
  float coefficientXLiftWhenYNegativeFlow = 0.0f;
  float coefficientXLiftWhenZPositiveFlow = 0.0f;
  float coefficientXLiftWhenZNegativeFlow = 0.0f;
  float coefficientYLiftWhenXPositiveFlow = 0.0f;
  float coefficientYLiftWhenXNegativeFlow = 0.0f;
  float coefficientYLiftWhenZPositiveFlow = 0.0f;
  float coefficientYLiftWhenZNegativeFlow = 0.1f;  ///< forward flight along +Z lifts along +Y
  float coefficientZLiftWhenXPositiveFlow = 0.0f;
  float coefficientZLiftWhenXNegativeFlow = 0.0f;
  float coefficientZLiftWhenYPositiveFlow = 0.0f;
  float coefficientZLiftWhenYNegativeFlow = 0.0f;
  float propWashFactor = 1.0f;       ///< share of propeller wash
  float coefficientExponent = 2.0f;  ///< speed exponent of the force law
  bool surfaceDebug = false;
  // Texts and links (the step reaches the line only while force lines are drawn).
  std::string id;                 ///< trails refer to it
  std::string shapeXPositiveParameter;
  std::string shapeYPositiveParameter;
  std::string shapeZPositiveParameter;
  std::string shapeXNegativeParameter;
  std::string shapeYNegativeParameter;
  std::string shapeZNegativeParameter;
  engine::Ref<engine::LineRenderer> lineRenderer;  ///< force-vector drawing; set by discovery
};

class GSurface : public engine::Component, public GSurfaceFields {
  ENGINE_COMPONENT(GSurface)
 public:
  static void describe(engine::ClassBuilder<GSurface>& c);

  /// The first shape name (case-sensitive, fixed test order) that `parameter` contains, else `previous_shape`.
  static TSurfaceShapeType shapeTypeFromParameter(std::string_view parameter, TSurfaceShapeType previous_shape);
  /// As above; `end` is the position just behind the matched name, 0 when nothing matched.
  static TSurfaceShapeType shapeTypeFromParameterReturnEndPosition(std::string_view parameter,
                                                                   TSurfaceShapeType previous_shape, int& end);
  static TSurfaceShapeType toTSurfaceShapeType(std::string_view s) {
    return shapeTypeFromParameter(s, TSurfaceShapeType::unknown);
  }
  /// "default", "custom", "parent", then the enumeration's names; "unknown" from 30 on.
  static const char* fromTSurfaceShapeType(TSurfaceShapeType s);

  /// Coefficient tables of the face shapes: `parent_shape` resolves to `parent_shape_`,
  /// `custom_shape` gives `custom_value`, and a shape without a table value `default_value`.
  static float dragFromTSurfaceShapeTypeV(TSurfaceShapeType shape, std::string_view shape_parameter,
                                          TSurfaceShapeType parent_shape_, std::string_view parent_shape_parameter,
                                          float custom_value, float default_value);
  static float liftFromTSurfaceShapeTypeH(TSurfaceShapeType shape, std::string_view shape_parameter,
                                          TSurfaceShapeType parent_shape_, std::string_view parent_shape_parameter,
                                          float custom_value, float default_value);
  static float liftFromTSurfaceShapeTypeV(TSurfaceShapeType shape, std::string_view shape_parameter,
                                          TSurfaceShapeType parent_shape_, std::string_view parent_shape_parameter,
                                          float custom_value, float default_value);
  /// `default_behaviour` gives the third argument, `parent_behaviour` the second, others stay.
  static TSurfaceBehaviourType behaviourFromTSurfaceBehaviourType(TSurfaceBehaviourType behaviour,
                                                                  TSurfaceBehaviourType parent_behaviour,
                                                                  TSurfaceBehaviourType default_behaviour);
  static bool laminarFromTSurfaceBehaviourType(TSurfaceBehaviourType behaviour) {
    return behaviour == TSurfaceBehaviourType::laminar_analysis;
  }
};

}  // namespace kit
