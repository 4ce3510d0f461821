#include "kit/aero/GSurface.h"

#include <utility>
#include <vector>

namespace kit {
namespace {
using Shape = GSurface::TSurfaceShapeType;
using Behaviour = GSurface::TSurfaceBehaviourType;

constexpr const char* kShapeNames[] = {
    "default_shape", "custom_shape", "parent_shape", "plane", "sphere", "halfsphere", "cone", "cube",
    "rhombus", "cylinder", "long_cylinder", "short_cylinder", "streamline", "half_streamline", "naca_profile",
    "tsagib_profile", "npleq_profile", "npleqh_profile", "nplec_profile", "nplech_profile", "parsec_profile",
    "rosner_profile", "biconvex", "wedge", "cambered_plate", "vandevooren", "newman", "joukovsky",
    "helmboldkeune", "horten", "unknown"};

struct ShapeTest {
  std::vector<const char*> names;
  Shape shape;
};

// The order matters: longer names that contain shorter ones are tested first.
const std::vector<ShapeTest>& shapeTests() {
  static const std::vector<ShapeTest> t = {
      {{"default_shape", "default"}, Shape::default_shape},
      {{"custom_shape", "custom"}, Shape::custom_shape},
      {{"parent_shape", "parent"}, Shape::parent_shape},
      {{"plane"}, Shape::plane},
      {{"halfsphere"}, Shape::halfsphere},
      {{"sphere"}, Shape::sphere},
      {{"cone"}, Shape::cone},
      {{"cube"}, Shape::cube},
      {{"rhombus"}, Shape::rhombus},
      {{"long_cylinder", "longcylinder"}, Shape::long_cylinder},
      {{"short_cylinder", "shortcylinder"}, Shape::short_cylinder},
      {{"cylinder"}, Shape::cylinder},
      {{"half_streamline", "halfstreamline"}, Shape::half_streamline},
      {{"streamline"}, Shape::streamline},
      {{"naca_profile", "nacaprofile", "naca"}, Shape::naca_profile},
      {{"tsagib_profile", "tsagibprofile", "tsagib"}, Shape::tsagib_profile},
      {{"npleqh_profile", "npleqhprofile", "npleqh"}, Shape::npleqh_profile},
      {{"npleq_profile", "npleqprofile", "npleq"}, Shape::npleq_profile},
      {{"nplech_profile", "nplechprofile", "nplech"}, Shape::nplech_profile},
      {{"nplec_profile", "nplecprofile", "nplec"}, Shape::nplec_profile},
      {{"parsec_profile", "parsecprofile", "parsec"}, Shape::parsec_profile},
      {{"rosner_profile", "rosnerprofile", "rosner"}, Shape::rosner_profile},
      {{"biconvex"}, Shape::biconvex},
      {{"wedge"}, Shape::wedge},
      {{"cambered_plate", "camberedplate", "cambered"}, Shape::cambered_plate},
      {{"vandevooren"}, Shape::vandevooren},
      {{"newman"}, Shape::newman},
      {{"joukovsky"}, Shape::joukovsky},
      {{"helmboldkeune"}, Shape::helmboldkeune},
      {{"horten"}, Shape::horten},
  };
  return t;
}

std::vector<std::pair<std::string, int>> shapeNameTable() {
  std::vector<std::pair<std::string, int>> v;
  for (int i = 0; i <= static_cast<int>(Shape::unknown); ++i) v.emplace_back(kShapeNames[i], i);
  return v;
}

std::vector<std::pair<std::string, int>> behaviourNameTable() {
  return {{"default_behaviour", 0}, {"parent_behaviour", 1}, {"non_laminar_analysis", 2}, {"laminar_analysis", 3}};
}
}  // namespace

Shape GSurface::shapeTypeFromParameterReturnEndPosition(std::string_view parameter, Shape previous_shape, int& end) {
  end = 0;
  for (const ShapeTest& t : shapeTests())
    for (const char* name : t.names) {
      std::size_t at = parameter.find(name);
      if (at != std::string_view::npos) {
        end = static_cast<int>(at + std::string_view(name).size());
        return t.shape;
      }
    }
  return previous_shape;
}

Shape GSurface::shapeTypeFromParameter(std::string_view parameter, Shape previous_shape) {
  int end = 0;
  return shapeTypeFromParameterReturnEndPosition(parameter, previous_shape, end);
}

const char* GSurface::fromTSurfaceShapeType(Shape s) {
  int i = static_cast<int>(s);
  if (i == 0) return "default";
  if (i == 1) return "custom";
  if (i == 2) return "parent";
  if (i < 0 || i >= static_cast<int>(Shape::unknown)) return "unknown";
  return kShapeNames[i];
}

void GSurface::describe(engine::ClassBuilder<GSurface>& c) {
  const auto shapes = shapeNameTable();
  const auto behaviours = behaviourNameTable();
  c.field("id", &GSurface::id);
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
