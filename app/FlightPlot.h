#pragma once
// A picture of a recorded flight for people who would rather look than read: altitude and speed
// against time, and the ground track seen from above, as one SVG file.
#include <string>
#include <vector>

namespace app {

struct FlightSample {
  double time = 0.0;                 ///< s
  float x = 0.0f, y = 0.0f, z = 0.0f;  ///< m, world
  float speed = 0.0f;                ///< m/s
};

/// The SVG text of the three panels; `title` goes on top.
std::string flightPlotSvg(const std::vector<FlightSample>& samples, const std::string& title);

}  // namespace app
