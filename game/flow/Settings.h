#pragma once
// The player's settings, kept in the store under keys of our own ("Settings." + name, apart from
// the game's keys) and held here so that the level reads them every step without a store read.
// Every change is stored at once and applies at once; a bad stored value reads as its default.
#include <string_view>

namespace game {

class Settings {
 public:
  enum class Control { Stick = 0, Tilt = 1, Keys = 2, Gamepad = 3 };

  /// The accelerometer's y (in g) at which the plane controller's tilt neither climbs nor dives:
  /// a phone tipped back by 30 degrees, as players hold it. Calibrating moves this to the hold.
  static constexpr float kTiltLevel = -0.5f;

  struct Values {
    float masterVolume = 1.0f;   ///< 0..1
    float effectsVolume = 1.0f;  ///< 0..1
    float musicVolume = 1.0f;    ///< 0..1
    Control control = Control::Tilt;  ///< tilt steers where there is an accelerometer
    /// The tilt (accelerometer y, in g) at which the phone is held level; the zero of pitch.
    float tiltZero = kTiltLevel;
    float sensitivity = 1.0f;  ///< 0.5..2, scales steering and pitch
    bool invertPitch = false;
    bool leftHanded = false;  ///< the on-screen controls mirrored
    bool analytics = true;
    bool ghost = true;  ///< the best run's ghost flies beside the plane
    /// The graphics quality level, 0 (fastest) to 5: shadows from 2, image effects and birds above 2.
    int quality = 3;
  };

  static constexpr std::string_view kMasterVolume = "Settings.MasterVolume";
  static constexpr std::string_view kEffectsVolume = "Settings.EffectsVolume";
  static constexpr std::string_view kMusicVolume = "Settings.MusicVolume";
  static constexpr std::string_view kControl = "Settings.Control";
  static constexpr std::string_view kTiltZero = "Settings.TiltZero";
  static constexpr std::string_view kSensitivity = "Settings.Sensitivity";
  static constexpr std::string_view kInvertPitch = "Settings.InvertPitch";
  static constexpr std::string_view kLeftHanded = "Settings.LeftHanded";
  static constexpr std::string_view kAnalytics = "Settings.Analytics";
  static constexpr std::string_view kGhost = "Settings.Ghost";
  static constexpr std::string_view kQuality = "Settings.Quality";

  /// The values in force (read from the store once, then kept).
  static const Values& current();
  /// Reads the store again and applies what it says (the audio mix, analytics, the quality level).
  static void load();
  /// Stores and applies new values.
  static void set(const Values& v);
  /// Tests: forget what was read.
  static void resetStatics();
};

}  // namespace game
