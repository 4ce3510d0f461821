/*
 * Gives GSurface its static lookups and its field description for the engine. The shape,
 * coefficient and behaviour calls hold no logic of their own: they pass their arguments to
 * SurfaceShapes, so a change to a coefficient table belongs there and reaches both these calls and
 * LiftDragModel, which asks SurfaceShapes directly. describe() works apart from them: it names the
 * members for the class builder and hands the enumeration fields a table that ties each value's
 * text to its number.
 */
#include "kit/aero/GSurface.h"

#include "kit/aero/SurfaceShapes.h"

#include <utility>
#include <vector>

namespace kit {
namespace {
using Shape = GSurface::TSurfaceShapeType;
using Behaviour = GSurface::TSurfaceBehaviourType;

// Indexed by the enumeration's value, so the order must follow TSurfaceShapeType exactly: cone is
// 6 and kShapeNames[6] is "cone". The first three keep their suffix, as in "default_shape", unlike
// the texts of fromTSurfaceShapeType, which are "default", "custom" and "parent".
constexpr const char* kShapeNames[] = {
    "default_shape", "custom_shape", "parent_shape", "plane", "sphere", "halfsphere", "cone", "cube",
    "rhombus", "cylinder", "long_cylinder", "short_cylinder", "streamline", "half_streamline", "naca_profile",
    "tsagib_profile", "npleq_profile", "npleqh_profile", "nplec_profile", "nplech_profile", "parsec_profile",
    "rosner_profile", "biconvex", "wedge", "cambered_plate", "vandevooren", "newman", "joukovsky",
    "helmboldkeune", "horten", "unknown"};

// The loop runs up to and including Shape::unknown, 31 pairs for the values 0 to 30, so unknown
// has to stay the highest value. A shape numbered above it would get no name here, and one
// inserted before it without its text in kShapeNames would send the last index past the array.
std::vector<std::pair<std::string, int>> shapeNameTable() {
  std::vector<std::pair<std::string, int>> v;
  for (int i = 0; i <= static_cast<int>(Shape::unknown); ++i) v.emplace_back(kShapeNames[i], i);
  return v;
}

// The numbers are written out rather than taken from the enumeration, so a change to
// TSurfaceBehaviourType has to be repeated here; the compiler does not notice a mismatch.
std::vector<std::pair<std::string, int>> behaviourNameTable() {
  return {{"default_behaviour", 0}, {"parent_behaviour", 1}, {"non_laminar_analysis", 2}, {"laminar_analysis", 3}};
}
}  // namespace

// SurfaceShapes counts in std::size_t while this interface hands out an int, hence the local
// variable and the cast. `end` is written on every call, so what the caller had in it is lost even
// when no name matched.
Shape GSurface::shapeTypeFromParameterReturnEndPosition(std::string_view parameter, Shape previous_shape, int& end) {
  std::size_t e = 0;
  const Shape s = SurfaceShapes::shapeTypeFromParameterReturnEndPosition(parameter, previous_shape, e);
  end = static_cast<int>(e);
  return s;
}

Shape GSurface::shapeTypeFromParameter(std::string_view parameter, Shape previous_shape) {
  return SurfaceShapes::shapeTypeFromParameter(parameter, previous_shape);
}

const char* GSurface::fromTSurfaceShapeType(Shape s) { return SurfaceShapes::fromTSurfaceShapeType(s); }

// The shape parameter texts are not consulted by the tables.
float GSurface::dragFromTSurfaceShapeTypeV(Shape shape, std::string_view, Shape parent, std::string_view, float custom,
                                           float def) {
  // Without the two texts, `custom` and `def` move up to third and fourth place. Both are floats,
  // so swapping them still compiles and would give custom faces the default coefficient.
  return SurfaceShapes::dragFromTSurfaceShapeTypeV(shape, parent, custom, def);
}
float GSurface::liftFromTSurfaceShapeTypeH(Shape shape, std::string_view, Shape parent, std::string_view, float custom,
                                           float def) {
  return SurfaceShapes::liftFromTSurfaceShapeTypeH(shape, parent, custom, def);
}
float GSurface::liftFromTSurfaceShapeTypeV(Shape shape, std::string_view, Shape parent, std::string_view, float custom,
                                           float def) {
  return SurfaceShapes::liftFromTSurfaceShapeTypeV(shape, parent, custom, def);
}
Behaviour GSurface::behaviourFromTSurfaceBehaviourType(Behaviour behaviour, Behaviour parent, Behaviour def) {
  return SurfaceShapes::behaviourFromTSurfaceBehaviourType(behaviour, parent, def);
}

// The members come from GSurfaceFields, so &GSurface::id is a pointer to a member of that base,
// and field() has to accept that type. The text and the member are tied only by being written side
// by side.
void GSurface::describe(engine::ClassBuilder<GSurface>& c) {
  const auto shapes = shapeNameTable();
  const auto behaviours = behaviourNameTable();
  c.field("id", &GSurface::id);
  // These three are working state rather than settings: LiftDragModel writes them back after each
  // step and reads them in the next one, as the start of the position difference and of the force
  // filters.
  c.field("lastPosition", &GSurface::lastPosition);
  c.field("drag", &GSurface::drag);
  c.field("lift", &GSurface::lift);
  c.field("surfaceEnable", &GSurface::surfaceEnable);
  c.field("surfaceEnableThin", &GSurface::surfaceEnableThin);
  c.field("surfaceEnablePositive", &GSurface::surfaceEnablePositive);
  c.field("surfaceEnableNegative", &GSurface::surfaceEnableNegative);
  c.field("surfaceEnableXPositive", &GSurface::surfaceEnableXPositive);
  c.field("surfaceEnableYPositive", &GSurface::surfaceEnableYPositive);
  c.field("surfaceEnableZPositive", &GSurface::surfaceEnableZPositive);
  c.field("surfaceEnableXNegative", &GSurface::surfaceEnableXNegative);
  c.field("surfaceEnableYNegative", &GSurface::surfaceEnableYNegative);
  c.field("surfaceEnableZNegative", &GSurface::surfaceEnableZNegative);
  c.field("shapeXPositive", &GSurface::shapeXPositive, shapes);
  c.field("shapeXPositiveParameter", &GSurface::shapeXPositiveParameter);
  c.field("shapeYPositive", &GSurface::shapeYPositive, shapes);
  c.field("shapeYPositiveParameter", &GSurface::shapeYPositiveParameter);
  c.field("shapeZPositive", &GSurface::shapeZPositive, shapes);
  c.field("shapeZPositiveParameter", &GSurface::shapeZPositiveParameter);
  c.field("shapeXNegative", &GSurface::shapeXNegative, shapes);
  c.field("shapeXNegativeParameter", &GSurface::shapeXNegativeParameter);
  c.field("shapeYNegative", &GSurface::shapeYNegative, shapes);
  c.field("shapeYNegativeParameter", &GSurface::shapeYNegativeParameter);
  c.field("shapeZNegative", &GSurface::shapeZNegative, shapes);
  c.field("shapeZNegativeParameter", &GSurface::shapeZNegativeParameter);
  c.field("behaviourXPositive", &GSurface::behaviourXPositive, behaviours);
  c.field("behaviourYPositive", &GSurface::behaviourYPositive, behaviours);
  c.field("behaviourZPositive", &GSurface::behaviourZPositive, behaviours);
  c.field("behaviourXNegative", &GSurface::behaviourXNegative, behaviours);
  c.field("behaviourYNegative", &GSurface::behaviourYNegative, behaviours);
  c.field("behaviourZNegative", &GSurface::behaviourZNegative, behaviours);
  // LiftDragModel::gather copies these six as they stand. The scales only choose the thin axis and
  // the areas only enter the forces, so a scale changed without its areas leaves the forces at the
  // old size.
  c.field("cachedXScale", &GSurface::cachedXScale);
  c.field("cachedYScale", &GSurface::cachedYScale);
  c.field("cachedZScale", &GSurface::cachedZScale);
  c.field("cachedXSurface", &GSurface::cachedXSurface);
  c.field("cachedYSurface", &GSurface::cachedYSurface);
  c.field("cachedZSurface", &GSurface::cachedZSurface);
  c.field("coefficientXDragWhenXPositiveFlow", &GSurface::coefficientXDragWhenXPositiveFlow);
  c.field("coefficientYDragWhenYPositiveFlow", &GSurface::coefficientYDragWhenYPositiveFlow);
  c.field("coefficientZDragWhenZPositiveFlow", &GSurface::coefficientZDragWhenZPositiveFlow);
  c.field("coefficientXDragWhenXNegativeFlow", &GSurface::coefficientXDragWhenXNegativeFlow);
  c.field("coefficientYDragWhenYNegativeFlow", &GSurface::coefficientYDragWhenYNegativeFlow);
  c.field("coefficientZDragWhenZNegativeFlow", &GSurface::coefficientZDragWhenZNegativeFlow);
  // The flow in these names is the air streaming past, the reverse of the surface's own motion
  // through it. LiftDragModel::resolve therefore hands each value to the term of the opposite
  // sign.
  c.field("coefficientXLiftWhenYPositiveFlow", &GSurface::coefficientXLiftWhenYPositiveFlow);
  c.field("coefficientXLiftWhenYNegativeFlow", &GSurface::coefficientXLiftWhenYNegativeFlow);
  c.field("coefficientXLiftWhenZPositiveFlow", &GSurface::coefficientXLiftWhenZPositiveFlow);
  c.field("coefficientXLiftWhenZNegativeFlow", &GSurface::coefficientXLiftWhenZNegativeFlow);
  c.field("coefficientYLiftWhenXPositiveFlow", &GSurface::coefficientYLiftWhenXPositiveFlow);
  c.field("coefficientYLiftWhenXNegativeFlow", &GSurface::coefficientYLiftWhenXNegativeFlow);
  c.field("coefficientYLiftWhenZPositiveFlow", &GSurface::coefficientYLiftWhenZPositiveFlow);
  c.field("coefficientYLiftWhenZNegativeFlow", &GSurface::coefficientYLiftWhenZNegativeFlow);
  c.field("coefficientZLiftWhenXPositiveFlow", &GSurface::coefficientZLiftWhenXPositiveFlow);
  c.field("coefficientZLiftWhenXNegativeFlow", &GSurface::coefficientZLiftWhenXNegativeFlow);
  c.field("coefficientZLiftWhenYPositiveFlow", &GSurface::coefficientZLiftWhenYPositiveFlow);
  c.field("coefficientZLiftWhenYNegativeFlow", &GSurface::coefficientZLiftWhenYNegativeFlow);
  c.field("lineRenderer", &GSurface::lineRenderer);
  c.field("propWashFactor", &GSurface::propWashFactor);
  c.field("coefficientExponent", &GSurface::coefficientExponent);
  c.field("surfaceDebug", &GSurface::surfaceDebug);
}

ENGINE_REGISTER_COMPONENT(GSurface)

}  // namespace kit
