#pragma once
// A virtual wind tunnel: the assembled aircraft held still in a uniform flow, its forces and
// moments read from the kit's own lift-and-drag stage at each angle of attack and sideslip, and
// the designer's figures made from them (stall, best lift-to-drag, neutral point, trim, glide).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {
class Node;
}

namespace kit {

class GAircraft;
struct GSurfaceFields;

/// An angle sweep in degrees, both ends included.
struct TunnelRange {
  float from = 0.0f, to = 0.0f, step = 1.0f;
  int count() const;
  float at(int i) const;
};

/// A control channel held during the sweep, 0 … 1 as the kit keeps it (flight controls centred at 0.5).
struct TunnelControl {
  std::string channel;
  float value = 0.5f;
};

struct TunnelOptions {
  std::filesystem::path file;          ///< aircraft file ({"root": node})
  float speed = 25.0f;                 ///< m/s of the flow, and of the level-flight trim
  float altitude = 100.0f;             ///< m, for the air density
  TunnelRange alpha{-10.0f, 20.0f, 1.0f};
  TunnelRange beta{0.0f, 0.0f, 1.0f};
  std::vector<TunnelControl> controls;
};

/// Forces and moments at one flow direction: wind axes for the forces, body axes for the moments
/// (about the centre of mass; pitch nose up, roll right wing down, yaw nose right positive).
struct TunnelPoint {
  float alpha = 0.0f, beta = 0.0f;     ///< degrees
  float lift = 0.0f, drag = 0.0f, side = 0.0f;  ///< N; side force positive to the right
  float pitch = 0.0f, roll = 0.0f, yaw = 0.0f;  ///< N·m
  float CL = 0.0f, CD = 0.0f, CY = 0.0f;
  float Cl = 0.0f, Cm = 0.0f, Cn = 0.0f;  ///< roll and yaw on the span, pitch on the chord
  float LD = 0.0f;                     ///< lift over drag (0 without drag)
  float wingCL = 0.0f;                 ///< the wing surfaces' share of CL
  float stall = 0.0f;                  ///< the kit's stalled share of the analysed area
  engine::Vector3 force{}, torque{};   ///< N and N·m, body axes, as the kit sums them
};

/// What the coefficients are made on.
struct TunnelReference {
  float area = 0.0f;   ///< m², planform of the wing surfaces
  float chord = 0.0f;  ///< m, their mean chord
  float span = 0.0f;   ///< m
  std::vector<std::string> wing;  ///< node paths of the surfaces taken for the wing
  float mass = 0.0f;         ///< kg
  float weight = 0.0f;       ///< N
  float airdensity = 0.0f;   ///< kg/m³ at the tunnel's altitude, as the kit computes it
  float dynamicPressure = 0.0f;  ///< Pa at the tunnel's speed
  engine::Vector3 centerOfMass{};  ///< m, aircraft frame
  int surfaces = 0;
  bool hasElevator = false;  ///< some pivot follows the elevator channel
};

struct TunnelFigures {
  // From the β = 0 sweep at the held controls.
  bool stalls = false;        ///< the lift coefficient falls again after its highest value
  float stallAlpha = 0.0f;    ///< degrees, at the highest lift
  float CLmax = 0.0f;
  float stallSpeed = 0.0f;    ///< m/s: the weight carried at CLmax
  float maxLD = 0.0f, maxLDAlpha = 0.0f;  ///< of the polar, trimmed or not
  // Trim at the held controls: where the pitching moment is zero and falls with alpha.
  bool trimmed = false;
  float trimAlpha = 0.0f;     ///< degrees
  float trimLD = 0.0f;
  float trimSpeed = 0.0f;     ///< m/s: the glide speed at which the aerodynamic force carries the weight; 0 without lift
  bool hasNeutralPoint = false;
  float neutralPoint = 0.0f;  ///< m along the aircraft's forward axis, aircraft frame
  float staticMargin = 0.0f;  ///< share of the chord the neutral point lies behind the centre of mass
  // Level flight at the tunnel's speed.
  bool levelTrimmed = false;
  float levelCL = 0.0f;       ///< the lift coefficient that carries the weight
  float levelAlpha = 0.0f;    ///< degrees
  float levelElevator = 0.5f; ///< elevator channel that trims it (the held value without an elevator)
  float levelCm = 0.0f;       ///< pitching moment left over (no elevator to trim it)
  // Best glide over the elevator's range: the best ratio of a trim where the flow meets the wing
  // from below and the wing's lift still grows with the angle of attack (at least 1 per radian),
  // which is what keeps a glide steady.
  bool glide = false;
  float bestGlideRatio = 0.0f;
  float bestGlideSpeed = 0.0f;  ///< m/s
  float bestGlideAlpha = 0.0f;  ///< degrees
  float bestGlideElevator = 0.5f;
};

struct TunnelResult {
  std::string aircraftName;
  TunnelReference reference;
  std::vector<TunnelPoint> points;  ///< alpha fastest, then beta
  TunnelFigures figures;
  std::vector<std::string> notes;   ///< what the reader should know about the figures
};

class WindTunnel {
 public:
  /// Holds `aircraft` (assembled, at rest; its frame is the tunnel's) in a flow of `speed` m/s.
  WindTunnel(GAircraft& aircraft, float speed);

  /// Loads the file, assembles it and runs the sweep and the figures; false with `error` for a
  /// file that cannot be used or an option out of range.
  static bool run(const TunnelOptions& options, TunnelResult& result, std::string& error);
  /// The channels `--controls` takes, for messages.
  static const char* channelNames();

  const TunnelReference& reference() const { return ref_; }
  /// Holds a control channel; false for a name the kit has no channel for.
  bool setControl(std::string_view channel, float value);
  float control(std::string_view channel) const;

  /// The aircraft's forces and moments at one flow direction (degrees).
  TunnelPoint measure(float alpha, float beta);
  /// Every (alpha, beta) of the ranges, alpha fastest; `out` is cleared and filled.
  void sweep(const TunnelRange& alpha, const TunnelRange& beta, std::vector<TunnelPoint>& out);
  /// The figures from a β = 0 sweep (alpha rising) at the held controls; trims are searched over
  /// the sweep's range widened to at least -15 … 25 degrees.
  TunnelFigures figures(const std::vector<TunnelPoint>& alphaSweep);

 private:
  void findReference();
  /// Moves the moving parts to the held channels and resets the surfaces' motion history.
  void applyControls();
  /// The stable trim (Cm = 0, falling) between lo and hi degrees at the held controls.
  bool trimAlpha(float lo, float hi, float& alpha);
  float forceCoefficientScale() const;

  GAircraft& g_;
  std::vector<const GSurfaceFields*> wing_;  ///< their stored forces give the wing's share
  std::vector<const engine::Node*> wingNodes_;
  /// Whether the flow at `alpha` meets the wing from below (area-weighted over its surfaces).
  bool flowFromBelow(float alpha) const;
  float speed_;
  TunnelReference ref_;
  bool controlsMoved_ = true;
};

}  // namespace kit
