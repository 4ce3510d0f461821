// The flight picture: a well-formed SVG with the three panels, also for degenerate flights.
#include <gtest/gtest.h>

#include <cmath>

#include "app/FlightPlot.h"

using app::FlightSample;

namespace {
// Builds n samples 0.02 s apart. With n = 2000 the last is at t = 39.98, where the falling value
// is 100 - 2.5 * 39.98 = 0.05, so it stays just above zero.
std::vector<FlightSample> glide(int n) {
  std::vector<FlightSample> s;
  for (int i = 0; i < n; ++i) {
    const double t = i * 0.02;
    s.push_back({t, 0.0f, static_cast<float>(100.0 - 2.5 * t), static_cast<float>(25.0 * t),
                 static_cast<float>(25.0 + std::sin(t))});
  }
  return s;
}
// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(FlightPlot, DrawsAltitudeSpeedAndGroundTrack) {
  const std::string svg = app::flightPlotSvg(glide(2000), "glider <test> & co");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_EQ(count(svg, "<polyline"), 3);
  for (const char* title : {"Altitude", "Speed", "Ground track"}) EXPECT_NE(svg.find(title), std::string::npos) << title;
  EXPECT_NE(svg.find("glider &lt;test&gt; &amp; co"), std::string::npos) << "the title is escaped";
  // The search covers the whole text, title included, so a test title must not contain "nan" or
  // "inf" itself.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST(FlightPlot, DegenerateFlightsStillGiveAPicture) {
  struct Row {
    const char* what;
    std::vector<FlightSample> samples;
  };
  // These inputs have no extent in time or value: scaling by a range of zero would divide 0 by 0
  // and print "nan" among the coordinates.
  const Row rows[] = {
      {"no samples", {}},
      {"one sample", {FlightSample{0.0, 1.0f, 2.0f, 3.0f, 4.0f}}},
      {"standing still", std::vector<FlightSample>(50, FlightSample{0.0, 0.0f, 0.0f, 0.0f, 0.0f})},
  };
  for (const Row& r : rows) {
    const std::string svg = app::flightPlotSvg(r.samples, "t");
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << r.what;
    EXPECT_EQ(svg.find("nan"), std::string::npos) << r.what;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << r.what;
  }
}
