/*
 * Maps text to face shapes and face shapes to drag and lift coefficients. The three coefficient
 * functions share one lookup, which replaces a parent request with the parent's shape, then takes
 * either the custom value or one column of a fixed table, with the caller's default where the
 * table has no value. Parsing is separate: it walks an ordered list of names and reports where the
 * match ended. Nothing is kept between calls, so a result depends on the arguments alone.
 */
#include "kit/aero/SurfaceShapes.h"

namespace kit {
namespace {

using S = TSurfaceShapeType;

// A negative entry means: the caller's default value.
constexpr float kDefault = -1.0f;

struct ShapeCoefficients {
  float drag, liftH, liftV;
};

// A shape added to the enumeration but not here falls into the last case and takes all three
// coefficients from the caller.
ShapeCoefficients tableOf(S s) {
  switch (s) {
    case S::plane: return {1.15f, 0.0f, 0.0f};
    case S::sphere: case S::cone: case S::cylinder: case S::long_cylinder: case S::short_cylinder:
      return {0.47f, 0.0f, 0.0f};
    case S::halfsphere: return {0.74f, 0.0f, 0.0f};
    case S::cube: return {1.05f, 0.0f, 0.0f};
    case S::rhombus: case S::wedge: return {0.8f, 0.0f, 0.0f};
    case S::streamline: case S::naca_profile: case S::npleq_profile: case S::npleqh_profile: case S::biconvex:
    case S::cambered_plate: case S::vandevooren: case S::newman: case S::joukovsky: case S::helmboldkeune:
    case S::horten:
      return {1.15f, 0.0f, 0.0f};
    case S::half_streamline: case S::tsagib_profile: case S::parsec_profile: case S::rosner_profile:
      return {1.15f, 0.08f, 0.0f};
    // Only the drag is left to the caller here; the zero lifts are real values, so a caller's
    // default lift is not used for these profiles.
    case S::nplec_profile: case S::nplech_profile: return {kDefault, 0.0f, 0.0f};
    default: return {kDefault, kDefault, kDefault};  // default_shape, an unresolved parent, unknown
  }
}

// Column picks the coefficient at compile time. The parent is followed one level only: a parent
// that is itself parent_shape reaches the table's last case and gives def.
template <float ShapeCoefficients::*Column>
float lookup(S shape, S parent, float custom, float def) {
  const S s = shape == S::parent_shape ? parent : shape;
  // Tested after the parent is resolved, so a face that inherits from a custom parent also gets
  // the custom value.
  if (s == S::custom_shape) return custom;
  const float v = tableOf(s).*Column;
  // Exact comparison works because the marker is stored and read back without arithmetic. With def
  // 0.9, nplec_profile gives drag 0.9, while a cube keeps 1.05.
  return v == kDefault ? def : v;
}

struct ShapeName {
  std::string_view name;
  S shape;
};

// Tested in this order; the first contained name decides ("halfsphere" before "sphere", and so on).
constexpr ShapeName kShapeNames[] = {
    {"default_shape", S::default_shape}, {"default", S::default_shape},
    {"custom_shape", S::custom_shape}, {"custom", S::custom_shape},
    {"parent_shape", S::parent_shape}, {"parent", S::parent_shape},
    {"plane", S::plane}, {"halfsphere", S::halfsphere}, {"sphere", S::sphere}, {"cone", S::cone},
    {"cube", S::cube}, {"rhombus", S::rhombus},
    {"long_cylinder", S::long_cylinder}, {"longcylinder", S::long_cylinder},
    {"short_cylinder", S::short_cylinder}, {"shortcylinder", S::short_cylinder},
    {"cylinder", S::cylinder},
    {"half_streamline", S::half_streamline}, {"halfstreamline", S::half_streamline},
    {"streamline", S::streamline},
    {"naca_profile", S::naca_profile}, {"nacaprofile", S::naca_profile}, {"naca", S::naca_profile},
    {"tsagib_profile", S::tsagib_profile}, {"tsagibprofile", S::tsagib_profile}, {"tsagib", S::tsagib_profile},
    {"npleqh_profile", S::npleqh_profile}, {"npleqhprofile", S::npleqh_profile}, {"npleqh", S::npleqh_profile},
    {"npleq_profile", S::npleq_profile}, {"npleqprofile", S::npleq_profile}, {"npleq", S::npleq_profile},
    {"nplech_profile", S::nplech_profile}, {"nplechprofile", S::nplech_profile}, {"nplech", S::nplech_profile},
    {"nplec_profile", S::nplec_profile}, {"nplecprofile", S::nplec_profile}, {"nplec", S::nplec_profile},
    {"parsec_profile", S::parsec_profile}, {"parsecprofile", S::parsec_profile}, {"parsec", S::parsec_profile},
    {"rosner_profile", S::rosner_profile}, {"rosnerprofile", S::rosner_profile}, {"rosner", S::rosner_profile},
    {"biconvex", S::biconvex}, {"wedge", S::wedge},
    {"cambered_plate", S::cambered_plate}, {"camberedplate", S::cambered_plate}, {"cambered", S::cambered_plate},
    {"vandevooren", S::vandevooren}, {"newman", S::newman}, {"joukovsky", S::joukovsky},
    {"helmboldkeune", S::helmboldkeune}, {"horten", S::horten},
};

// Indexed by the enumeration's numeric value, so the order here must follow the enumeration, not
// the test order of the list above.
constexpr const char* kEnumNames[] = {
    "default", "custom", "parent", "plane", "sphere", "halfsphere", "cone", "cube", "rhombus", "cylinder",
    "long_cylinder", "short_cylinder", "streamline", "half_streamline", "naca_profile", "tsagib_profile",
    "npleq_profile", "npleqh_profile", "nplec_profile", "nplech_profile", "parsec_profile", "rosner_profile",
    "biconvex", "wedge", "cambered_plate", "vandevooren", "newman", "joukovsky", "helmboldkeune", "horten",
};

}  // namespace

float SurfaceShapes::dragFromTSurfaceShapeTypeV(S shape, S parent, float custom, float def) {
  return lookup<&ShapeCoefficients::drag>(shape, parent, custom, def);
}
float SurfaceShapes::liftFromTSurfaceShapeTypeH(S shape, S parent, float custom, float def) {
  return lookup<&ShapeCoefficients::liftH>(shape, parent, custom, def);
}
// Every named shape has 0 in this column, so a nonzero result can come only from the custom value
// or the default.
float SurfaceShapes::liftFromTSurfaceShapeTypeV(S shape, S parent, float custom, float def) {
  return lookup<&ShapeCoefficients::liftV>(shape, parent, custom, def);
}

// The parent's behaviour is returned as it stands, even if it is again a default or parent marker;
// callers pass one that is already resolved if they need a concrete behaviour.
TSurfaceBehaviourType SurfaceShapes::behaviourFromTSurfaceBehaviourType(TSurfaceBehaviourType behaviour,
                                                                        TSurfaceBehaviourType parent,
                                                                        TSurfaceBehaviourType def) {
  if (behaviour == TSurfaceBehaviourType::default_behaviour) return def;
  if (behaviour == TSurfaceBehaviourType::parent_behaviour) return parent;
  return behaviour;
}

// Matching is case-sensitive and may start anywhere in the text. List order outranks position:
// "cube_plane" gives plane with end 10, because plane is tested before cube.
S SurfaceShapes::shapeTypeFromParameterReturnEndPosition(std::string_view parameter, S previous, std::size_t& end) {
  for (const ShapeName& n : kShapeNames) {
    const std::size_t at = parameter.find(n.name);
    if (at != std::string_view::npos) {
      end = at + n.name.size();
      return n.shape;
    }
  }
  // No listed name is empty, so a match always leaves end above 0 and 0 clearly means that nothing
  // was found.
  end = 0;
  return previous;
}

S SurfaceShapes::shapeTypeFromParameter(std::string_view parameter, S previous) {
  std::size_t end = 0;
  return shapeTypeFromParameterReturnEndPosition(parameter, previous, end);
}

// The range check covers negative values too, since the index is signed. The returned text is a
// literal, which the caller must not free.
const char* SurfaceShapes::fromTSurfaceShapeType(S s) {
  const auto i = static_cast<std::int32_t>(s);
  if (i < 0 || i >= static_cast<std::int32_t>(sizeof(kEnumNames) / sizeof(kEnumNames[0]))) return "unknown";
  return kEnumNames[i];
}

}  // namespace kit
