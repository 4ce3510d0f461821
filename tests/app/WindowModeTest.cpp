// Window mode under a real X server (Xvfb with Mesa when there is no display): fly a scripted
// input, take a screenshot, and look at it the way a player would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <stb_image.h>

namespace {

// Runs the program through a shell pipe and judges what it leaves behind: pixels of a screenshot,
// messages, printed frame counts or the samples of a sound file. runWindowed returns this pair of
// exit code and merged output, and tells through a flag whether a display could be had; tests look
// at the flag first and skip without one. scratch hands out paths in one folder for the whole
// process, and several tests delete that folder when they finish, so a test cannot count on files
// left by another.
struct Result {
  int status;
  std::string out;
};

/// Runs the program with a display: the current one, or a virtual one through xvfb-run.
/// `sound`: an OpenAL Soft configuration file to use instead of the null output.
Result runWindowed(const std::string& args, bool& haveDisplay, const std::string& sound = {}) {
  const char* display = std::getenv("DISPLAY");
  std::string prefix;
  haveDisplay = true;
  // A DISPLAY that is set but empty counts as no display.
  if (!display || !*display) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
      haveDisplay = false;
      // The status 0 here is not a success: nothing was run, so callers must test haveDisplay
      // before they look at the result.
      return {0, ""};
    }
    // The -a option makes xvfb-run pick a free server number, so it does not collide with a server
    // already running.
    prefix = "xvfb-run -a -s '-screen 0 1280x720x24' ";
  }
  // Under the sanitizers the GL driver and D-Bus keep allocations past their unloading, which
  // the leak checker cannot attribute; memory errors still stop the program.
  std::string cmd = prefix + "env ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=" + (sound.empty() ? std::string("null") : "wave ALSOFT_CONF=" + sound) + " " +
                    AIRBORNE_BINARY + " " + args + " 2>&1";
  // The deleter closes the pipe if appending to the output throws.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  // Releasing the pointer first keeps the deleter from closing the pipe a second time, and calling
  // pclose by hand gives the wait status.
  int status = pclose(p.release());
  // On Linux an exit code of 2 arrives as the wait status 512, from which WEXITSTATUS takes the 2
  // again.
  return {WEXITSTATUS(status), out};
}

// A decoded picture, four bytes to a pixel, rows from the top down. The pixels belong to stb_image
// and are freed by its own function. at checks no range, so load must have succeeded and x and y
// must lie inside w and h.
struct Image {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
  // In a picture 800 wide, pixel (1, 2) starts at byte (2 * 800 + 1) * 4 = 6404.
  const unsigned char* at(int x, int y) const { return px.get() + (static_cast<std::size_t>(y) * w + x) * 4; }
  bool load(const std::filesystem::path& file) {
    int ch = 0;
    // The last argument asks for four channels whatever the file holds, which at relies on; ch
    // receives the file's own count and is not used. A failed load leaves px null.
    px.reset(stbi_load(file.c_str(), &w, &h, &ch, 4));
    return static_cast<bool>(px);
  }
};

// Creates the folder on every call, so a path is usable even after an earlier test has deleted the
// folder.
std::filesystem::path scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("airborne-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

}  // namespace

TEST(WindowMode, AScriptedFlightShowsSkyGroundAndThePlaneInTheMiddle) {
  auto script = scratch("turn.json");
  std::ofstream(script) << R"({"events": [
    {"t": 0.5, "axis": {"Horizontal": 0.6}},
    {"t": 1.5, "axis": {"Horizontal": 0.0}}
  ]})";
  auto shot = scratch("flight.png");
  bool display = false;
  Result r = runWindowed("--scene FlightCheck --input " + script.string() + " --frame-length 0.0166667 --screenshot " +
                             shot.string() + " --screenshot-after 3 --data-dir " + scratch("data").string(),
                         display);
  if (!display) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_EQ(r.status, 0) << r.out;
  Image img;
  ASSERT_TRUE(img.load(shot)) << "no PNG at " << shot;
  // The regions below are given in pixels of an 800 by 480 picture, so another size would make
  // them meaningless.
  ASSERT_EQ(img.w, 800);
  ASSERT_EQ(img.h, 480);

  std::set<int> colours;
  int sky = 0, skyTotal = 0, ground = 0, groundTotal = 0, red = 0;
  long redX = 0, redY = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.at(x, y);
      // Keeps five bits of each channel, so shades that differ only slightly mostly count as one
      // colour. Pure red gives 31 << 10 = 31744.
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      // Blue has to beat red by more than 20 and green by any amount: (120, 170, 230) passes,
      // while a grass green such as (90, 140, 60) does not.
      bool blue = p[2] > p[0] + 20 && p[2] > p[1];
      if (y < 100 && x > 300) {  // the title sits top-left
        ++skyTotal;
        sky += blue;
      }
      // The lowest 60 rows hold 60 * 800 = 48000 pixels, of which more than 43200 must not be
      // blue.
      if (y >= 420) {
        ++groundTotal;
        ground += !blue;
      }
      if (p[0] > 150 && p[1] < 90 && p[2] < 90) {
        ++red;
        redX += x;
        redY += y;
      }
    }
  EXPECT_GT(colours.size(), 40u) << "the frame looks blank";
  EXPECT_GT(sky, skyTotal * 9 / 10) << "the top of the screen should be sky";
  EXPECT_GT(ground, groundTotal * 9 / 10) << "the bottom of the screen should be ground";
  ASSERT_GT(red, 30) << "the red plane is not on screen";
  // The mean position of the red pixels stands for the plane's place, so x may lie from 250 to
  // 550. The assertion above also keeps the divisor from being zero.
  EXPECT_NEAR(static_cast<double>(redX) / red, 400.0, 150.0) << "the plane should be near the middle";
  EXPECT_NEAR(static_cast<double>(redY) / red, 240.0, 120.0) << "the plane should be near the middle";
  // The parent is the whole scratch folder, so the script and the data folder go with the picture.
  std::filesystem::remove_all(shot.parent_path());
}

TEST(WindowMode, TheMissionLevelShowsThePlaneOnItsRunwayFromTheFollowCamera) {
  // Through the countdown, four gears up, then a pull on the stick.
  auto script = scratch("mission.json");
  std::ofstream(script) << R"({"events": [
    {"t": 5.5, "keyDown": "Home"}, {"t": 5.6, "keyUp": "Home"},
    {"t": 5.7, "keyDown": "Home"}, {"t": 5.8, "keyUp": "Home"},
    {"t": 5.9, "keyDown": "Home"}, {"t": 6.0, "keyUp": "Home"},
    {"t": 6.1, "keyDown": "Home"}, {"t": 6.2, "keyUp": "Home"},
    {"t": 9.0, "axis": {"Vertical": 0.6}}
  ]})";
  auto shot = scratch("mission.png");
  bool display = false;
  Result r = runWindowed("--scene StraightCourse --level 0 --input " + script.string() + " --frame-length 0.0166667 --screenshot " +
                             shot.string() + " --screenshot-after 10 --data-dir " + scratch("data").string(),
                         display);
  if (!display) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_EQ(r.status, 0) << r.out;
  Image img;
  ASSERT_TRUE(img.load(shot)) << "no PNG at " << shot;
  // The light plane stands out from the grass, the runway and the sky: find it.
  int bright = 0, ground = 0, groundTotal = 0;
  long bx = 0, by = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.at(x, y);
      // The weights add up to 1, so luma runs from 0 to 255. A pale (230, 230, 220) gives about
      // 229 and counts as bright.
      float luma = 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
      // Rows close to the top and bottom are left out, so that bright pixels there cannot pull the
      // mean position away from the plane.
      if (y >= 80 && y < 420 && luma > 200) {
        ++bright;
        bx += x;
        by += y;
      }
      if (y >= 430 && x >= 250) {  // the stick sits bottom-left
        ++groundTotal;
        ground += !(p[2] > p[0] + 20 && p[2] > p[1]);
      }
    }
  EXPECT_GT(ground, groundTotal * 9 / 10) << "the bottom of the screen should be runway or grass";
  ASSERT_GT(bright, 200) << "the plane is not on screen";
  EXPECT_NEAR(static_cast<double>(bx) / bright, 400.0, 100.0) << "the camera should keep the plane in the middle";
  EXPECT_NEAR(static_cast<double>(by) / bright, 240.0, 100.0) << "the camera should keep the plane in the middle";
  std::filesystem::remove_all(shot.parent_path());
}

TEST(WindowMode, BadUsageIsRefusedBeforeAWindowOpens) {
  bool display = false;
  struct Row {
    const char* args;
    const char* message;
  };
  // Each row has one fault, and its message must name the matter, so a refusal for some other
  // reason fails the row. Quality 6 lies just past the allowed range.
  for (const Row& row : {Row{"--scene NoSuchScene", "not in the build"}, Row{"--screenshot-after 2", "needs --screenshot"},
                         Row{"--size 10x", "--size"}, Row{"--level zero", "level"}, Row{"--level -1", "level"},
                         Row{"--quality 6", "--quality needs a whole number from 0 to 5"}, Row{"--quality fast", "--quality"}}) {
    Result r = runWindowed(row.args, display);
    if (!display) GTEST_SKIP() << "no display and no xvfb-run";
    EXPECT_EQ(r.status, 2) << row.args << ": " << r.out;
    EXPECT_NE(r.out.find(row.message), std::string::npos) << row.args << ": " << r.out;
  }
}

TEST(WindowMode, TheQualityChosenOnTheCommandLineIsKeptForTheNextStart) {
  const std::filesystem::path store = scratch("quality-store");
  // A quality stored by an earlier run would let the check pass without anything being written, so
  // the store starts out absent.
  std::filesystem::remove_all(store);
  bool display = false;
  Result r = runWindowed("--scene FlightCheck --frames 2 --quality 1 --data-dir " + store.string(), display);
  if (!display) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_EQ(r.status, 0) << r.out;
  // A second process reads the value back, which shows that it reached the disk and was not just
  // held in memory.
  Result stored = runWindowed("prefs get Settings.Quality --data-dir " + store.string(), display);
  EXPECT_EQ(stored.status, 0) << stored.out;
  EXPECT_NE(stored.out.find('1'), std::string::npos) << stored.out;
  std::filesystem::remove_all(store);
}

TEST(WindowMode, ShowsAFrameForEveryDisplayFrameDrawingBetweenGameFrames) {
  // Display frames of 5 ms against game frames of 20 ms: three of every four are drawn between.
  bool display = false;
  Result r = runWindowed("--scene FlightCheck --frames 25 --frame-length 0.005 --data-dir " + scratch("pacing").string(), display);
  if (!display) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_EQ(r.status, 0) << r.out;
  long long frames = -1, shown = -1, between = -1;
  // The output may hold other lines, so the scan starts at the summary and must fill all three
  // numbers.
  const std::size_t at = r.out.find("airborne: 25 frames (");
  ASSERT_NE(at, std::string::npos) << r.out;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "airborne: %lld frames (%lld shown, %lld between them)", &frames, &shown, &between), 3)
      << r.out;
  // Each game frame is shown once, and the drawn ones between them make up the rest.
  EXPECT_EQ(shown, frames + between) << r.out;
  // 20 ms over 5 ms is four display frames to a game frame, three of them between. The 25 game
  // frames have 24 gaps, so about 72 are expected and 69 to 75 accepted.
  EXPECT_NEAR(static_cast<double>(between), 3.0 * (frames - 1), 3.0) << r.out;
  std::filesystem::remove_all(scratch("pacing").parent_path());
}

TEST(WindowMode, TheEngineLoopIsHeardThroughOpenAL) {
  // OpenAL Soft's wave output writes what the device plays to a file.
  auto wav = scratch("sound.wav");
  auto conf = scratch("alsoft.conf");
  std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
  bool display = false;
  // 90 frames of a sixtieth of a second give about 1.5 s. Passing the configuration path switches
  // the output from the null driver to the wave writer.
  Result r = runWindowed("--scene FlightCheck --frames 90 --frame-length 0.0166667 --data-dir " + scratch("data").string(),
                         display, conf.string());
  if (!display) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream in(wav, std::ios::binary);
  // The extra parentheses round the first iterator keep the line from being read as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u) << "no sound written";
  // Walk the RIFF chunks to the samples: 32-bit floats or 16-bit integers.
  std::size_t i = 12;
  // Set by the fmt chunk, which a WAVE file puts before its data; the sample loop needs it for
  // both its step and its format.
  int bits = 0;
  double peak = 0;
  // memcpy reads at any alignment. The bytes are taken in the machine's own order, so this expects
  // a little-endian one, as RIFF numbers are.
  auto u32 = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  while (i + 8 <= bytes.size()) {
    std::string id = bytes.substr(i, 4);
    std::size_t size = u32(i + 4);
    // The payload starts 8 bytes into the chunk and the sample width 14 bytes into the payload,
    // hence 22 and 23, low byte first. The casts keep a byte above 127 from turning negative.
    if (id == "fmt ") bits = static_cast<unsigned char>(bytes[i + 22]) | static_cast<unsigned char>(bytes[i + 23]) << 8;
    if (id == "data") {
      // The end is the smaller of the chunk's and the file's, so a size field larger than the file
      // cannot lead the reads past the buffer.
      for (std::size_t k = i + 8; k + 4 <= std::min(bytes.size(), i + 8 + size); k += bits / 8) {
        double s;
        if (bits == 32) {
          float f;
          std::memcpy(&f, bytes.data() + k, 4);
          s = f;
        } else {
          std::int16_t v;
          std::memcpy(&v, bytes.data() + k, 2);
          // Scales to the range of the float samples, so one threshold serves both formats: 16384
          // becomes 0.5.
          s = v / 32768.0;
        }
        peak = std::max(peak, std::fabs(s));
      }
      break;
    }
    i += 8 + size;
  }
  EXPECT_GT(peak, 0.02) << "the device played silence";
  std::filesystem::remove_all(wav.parent_path());
}

// The parameter is the scene name of a game mode, and each value runs as a test of its own.
class EveryMode : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryMode, ShowsSkyAboveLandBelowAndThePlaneBetween) {
  // The first level of the mode with the validator's pilot at the controls, as the run starts.
  {
    const std::string scene = GetParam();
    auto shot = scratch(std::string(scene) + ".png");
    bool display = false;
    Result r = runWindowed("--scene " + scene + " --level 0 --autopilot --frame-length 0.0166667 --screenshot " +
                               shot.string() + " --screenshot-after 7 --data-dir " + scratch(scene + "-data").string(),
                           display);
    if (!display) GTEST_SKIP() << "no display and no xvfb-run";
    ASSERT_EQ(r.status, 0) << r.out;
    Image img;
    ASSERT_TRUE(img.load(shot)) << "no PNG at " << shot;
    // Either a clear blue with its blue channel above 140, or a near-white with all three channels
    // above 215: (150, 190, 230) passes by the first rule and (220, 220, 220) by the second.
    auto skyish = [](const unsigned char* p) { return (p[2] > p[0] + 15 && p[2] > p[1] && p[2] > 140) || (p[0] > 215 && p[1] > 215 && p[2] > 215); };
    int sky = 0, skyTotal = 0, land = 0, landTotal = 0, plane = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        const unsigned char* p = img.at(x, y);
        // The region has gaps: (500, 100) counts, (400, 100) falls in the middle gap, and at x =
        // 700 only rows 52 to 89 count. That leaves 77240 pixels, so more than 3862 must look like
        // sky.
        if (y < 160 && (x < 330 || x >= 470) && !(x >= 470 && y < 52) && !(x >= 640 && y >= 90)) {  // the top, clear of the HUD
          ++skyTotal;
          sky += skyish(p);
        }
        if (y >= 330 && y < 420 && x >= 230 && x < 620) {  // above the gear track, right of the stick
          ++landTotal;
          land += !skyish(p);
        }
        // The first plane is yellow with a dark blue nose and stripe.
        if (y >= 130 && y < 350 && x >= 230 && x < 570 && p[0] > 190 && p[1] > 150 && p[2] < 110) ++plane;
      }
    // In the Mountain valley the slopes fill much of it: some sky is enough.
    EXPECT_GT(sky, skyTotal / 20) << "the top of the view should show sky";
    // The region is 390 by 90, or 35100 pixels, and more than 24570 of them must not look like
    // sky.
    EXPECT_GT(land, landTotal * 7 / 10) << "the bottom of the view should be land";
    EXPECT_GT(plane, 150) << "the yellow plane should be in the middle";
  }
  std::filesystem::remove(scratch(GetParam() + std::string(".png")));
}

// A mode added to this list gets the same checks, provided its level 0 can be flown by the
// autopilot and its first plane is yellow.
INSTANTIATE_TEST_SUITE_P(WindowMode, EveryMode, ::testing::Values("Mission", "AirShow", "Mountain", "TestFligh"));
