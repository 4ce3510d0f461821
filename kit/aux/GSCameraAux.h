#pragma once
// The kit's viewing accessory, on the aircraft's root node beside GAircraft: one camera driven as
// an external chase camera orbiting with the pointer, from the aircraft's camera markers with free
// look, or from a fixed fly-by point; kept above the terrain; a screen cursor and a flight-data
// readout; a ground tile and a cloud layer that follow; a sky box painted by altitude with a sun
// disc and the sea's reflection; the global fog; the engine, stall and crash sounds found under
// the aircraft; assist keys (push forces, rotation stop, recovery). The work is split by stage:
// GSCameraAux.cpp (start, frame and step, recovery), GSCameraAuxCamera.cpp, GSCameraAuxSky.cpp,
// GSCameraAuxSounds.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Skybox.h"
#include "engine/scene/Component.h"

namespace kit {

class GAircraft;

class GSCameraAux : public engine::Component {
  ENGINE_COMPONENT(GSCameraAux)
 public:
  using KeyCode = engine::KeyCode;
  using Vector3 = engine::Vector3;
  using Color = engine::Color;
  using Color32 = engine::Color32;

  GSCameraAux();
  static void describe(engine::ClassBuilder<GSCameraAux>& c);

  // ---- Settings ---------------------------------------------------------------------------------
  engine::Ref<engine::Camera> attachToCamera;  ///< none: the main camera
  engine::Ref<engine::Light> sunlight;         ///< a directional light that follows the camera
  bool sunlightAttach = true;
  float sunlightAttachDistance = 100.0f;  ///< m behind the camera along the light's forward axis
  float sunlightAttachFilter = 0.01f;     ///< blend per camera step
  float inputHorizontalMouseSensivity = 3.4f;
  float inputVerticalMouseSensivity = 2.1f;
  float inputWheelMouseSensivity = 2.1f;
  KeyCode inputExternalCameraKeyForToggle = KeyCode::C;
  KeyCode inputFixedPositionCameraKeyForToggle = KeyCode::V;
  bool enableRecoverVehicle = true;
  bool enableRecoverVehicleReset = false;
  Vector3 enableRecoverVehiclePosition{};  ///< world, captured at start
  Vector3 enableRecoverVehicleRotation{};  ///< Euler degrees, captured at start
  KeyCode inputRecoverVehicleKeyForToggle = KeyCode::O;
  engine::Ref<engine::Node> cameraAlternateFollow;
  bool globalSimulationScaleApplyToCamera = true;
  float cameraExternalMinHeight = -93.0f;  ///< m, world
  bool cameraExternalMinHeightAutoProbe = true;
  /// Every layer but Default, TransparentFX, Ignore Raycast and Water.
  int cameraExternalMinHeightAutoProbeLayermask = ~((1 << 0) | (1 << 1) | (1 << 2) | (1 << 4));
  float cameraExternalMinHeightAutoProbeDelta = 5.0f;        ///< m of clearance
  float cameraExternalMinHeightAutoProbeDeltaProbe = 1000.0f;  ///< m above the camera the ray starts
  bool cameraExternalEnabled = false;
  float cameraExternalNearClipPlane = 2.0f, cameraExternalFarClipPlane = 8000.0f;  ///< × scale
  float cameraExternalFilter = 0.1f;
  float cameraExternalDistanceMin = 0.4f, cameraExternalDistanceMax = 101.0f, cameraExternalDistanceStep = 1.25f;
  bool cameraExternalUpWorld = true;
  float cameraInternalSensivity = 1.35f;
  float cameraInternalNearClipPlane = 0.175f, cameraInternalFarClipPlane = 5000.0f;  ///< × scale
  float cameraInternalFilter = 1.0f;
  float cameraInternalFovMin = 15.0f, cameraInternalFovMax = 110.0f, cameraInternalFovStep = 15.0f;  ///< degrees
  bool cameraInternalUpWorld = false;
  bool cameraInternalUpWorldMix = true;
  float cameraInternalUpWorldMixing = 0.5f;
  bool cameraInternalDontVertical = false;
  bool cameraInternalDontVerticalMix = true;
  float cameraInternalDontVerticalMixing = 0.5f;
  float cameraInternalGsMixing = 0.05f, cameraInternalGsMax = 0.7f;
  bool cameraInternalGsPosition = true;
  float cameraInternalGsPositionDelta = 0.075f, cameraInternalGsPositionHDelta = 0.1f;
  bool cameraInternalGsRotation = true;
  float cameraInternalGsRotationDelta = 0.2f;
  bool enableSpecialForce = true;
  float specialForceMagnitude = 10000.0f;  ///< N
  KeyCode specialForceApplyZeroRotate = KeyCode::U;
  KeyCode specialForceApplyLeft = KeyCode::J, specialForceApplyRight = KeyCode::L;
  KeyCode specialForceApplyForward = KeyCode::I, specialForceApplyForceBack = KeyCode::K;
  KeyCode specialForceApplyForceUp = KeyCode::Y, specialForceApplyDown = KeyCode::H;
  bool fogEnabled = true, fogRenderingEnabled = false;
  float fog01 = 0.0f;
  float extremeFogValue = -1.0f;  ///< negative: the start value
  bool skyboxRenderingEnabled = false;
  bool skyboxRenderingSunEnabled = true;
  float skyboxRenderingColorTopDeltaHeight = 10000.0f;  ///< m
  float skyboxRenderingColorUpwardsScatteringDistance = 30000.0f;      ///< m
  float skyboxRenderingColorDownwardsScatteringDistance = 3000000.0f;  ///< m
  bool skyboxRenderingColor0Enabled = false;
  Color skyboxRenderingColor0{105.0f / 256, 105.0f / 256, 105.0f / 256, 1.0f};
  float skyboxRenderingColor0Height = 0.0f, skyboxRenderingColor0Distance = 1000.0f;  ///< m
  Color skyboxRenderingColor1{125.0f / 256, 175.0f / 256, 255.0f / 256, 1.0f};
  float skyboxRenderingColor1Height = 1500.0f;  ///< m
  Color skyboxRenderingColor2{49.0f / 256, 77.0f / 256, 121.0f / 256, 1.0f};
  float skyboxRenderingColor2Height = 15000.0f;  ///< m
  Color skyboxRenderingColor3{0.0f, 0.0f, 0.0f, 1.0f};
  float skyboxRenderingColor3Height = 45000.0f;  ///< m
  int skyboxTextureWidth = 64, skyboxTextureHeight = 64;  ///< pixels
  int skyboxRenderNth = 5, skyboxRenderSidesPerNth = 2;
  bool skyboxApplyToSeaReflection = true;
  bool searchSounds = true;
  engine::Ref<engine::GUIText> speedmeter, autopilotmeter;
  engine::Ref<engine::Node> scene, ground, clouds;
  std::string searchScreenCursorObjectName = "Screen cursor";
  std::string searchScreenSpeedMeterObjectName = "Screen speed meter";
  std::string searchScreenAutopilotMeterObjectName = "Screen autopilot meter";
  std::string searchSceneObjectName = "Scene";
  std::string searchGroundObjectName = "Scene ground";
  float searchGroundObjectGranularity = 150.0f;  ///< m
  std::string searchCloudsObjectName = "Scene clouds";
  float searchCloudsObjectGranularity = 1500.0f;  ///< m
  float searchCloudsWindSpeedMultiplier = 5.0f;

  static Color skyboxRenderingColor0Default() { return {105.0f / 256, 105.0f / 256, 105.0f / 256, 1.0f}; }
  static Color skyboxRenderingColor1Default() { return {125.0f / 256, 175.0f / 256, 255.0f / 256, 1.0f}; }
  static Color skyboxRenderingColor2Default() { return {49.0f / 256, 77.0f / 256, 121.0f / 256, 1.0f}; }
  static Color skyboxRenderingColor3Default() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  /// The shader the sky material is made from.
  static constexpr std::string_view kSkyShaderName = engine::SkyboxMaterial::kSixSidedShader;

  // ---- Sound groups (filled at start) -----------------------------------------------------------
  static constexpr int soundmin_countmax = 10, soundmax_countmax = 10, soundstall_countmax = 10,
                       soundcrash_countmax = 10;
  std::vector<engine::Ref<engine::AudioSource>> soundmin, soundmax, soundstall, soundcrash;
  int soundmin_count = 0, soundmax_count = 0, soundstall_count = 0, soundcrash_count = 0;
  std::string soundmin_pivotId, soundmax_pivotId;
  float soundmin_pivotScale = 1.0f, soundmin_pitchBase = 1.0f, soundmin_pitchScale = 1.0f;
  float soundmax_pivotScale = 1.0f, soundmax_pitchBase = 0.1f, soundmax_pitchScale = 1.0f;
  bool iscrashed = false;

  // ---- Camera working state ---------------------------------------------------------------------
  GAircraft* sm = nullptr;
  engine::Ref<engine::GUITexture> crossair;
  float globalSimulationScale = 1.0f;
  float cameraExternalDistance = 2.0f;
  float cameraExternalMinHeightScale = 1.0f;
  float cameraInternalFov = 60.0f;  ///< degrees
  Vector3 worldup{0.0f, 1.0f, 0.0f};
  Vector3 cameraposition{};
  engine::Quaternion cameraorientation;
  bool camerafixed = false;
  Vector3 cameralookat{}, cameraup{0.0f, 1.0f, 0.0f};
  Vector3 cameraposition_filtered{}, cameralookat_filtered{}, cameraup_filtered{0.0f, 1.0f, 0.0f};
  float camera_filter = 0.01f;
  float gs_old = 0.0f, hgs_old = 0.0f;
  int currentCameraPosition = 0, countCameraPositions = 0;
  bool cameraOnFixedUpdate = true;
  int cameraOnFixedUpdate_count = 0;
  bool inputExternalCameraKeyForToggled = false, inputFixedPositionCameraKeyForToggled = false,
       inputRecoverVehicleKeyForToggled = false;
  bool cameraFixedPositionEnabled = false;
  bool cameraExternalEnabled_lastValue = true;
  engine::RenderSettings::FogMode initialFogMode = engine::RenderSettings::FogMode::Linear;
  float initialFogValue = 0.0f;
  float ProcessSounds_granularityPitch = 0.01f;
  float ProcessSounds_granularityTime = 0.25f, ProcessSounds_granularityTimeRemaining = 0.0f;   ///< s
  float ProcessSounds_granularityTime2 = 5.25f, ProcessSounds_granularityTime2Remaining = 0.0f;  ///< s

  // ---- Sky working data -------------------------------------------------------------------------
  Color skyboxRenderingColor{}, skyboxRenderingColorTop{};
  int skyboxAngleColors = 0;
  std::vector<Color32> skyboxAngleColor;
  std::vector<int> skyboxSideAngles, skyboxTopAngles, skyboxBottomAngles;
  engine::Ref<engine::Skybox> sky;
  std::shared_ptr<engine::SkyboxMaterial> skyMaterial;
  std::shared_ptr<engine::SkyImage> _FrontTex, _LeftTex, _RightTex, _BackTex, _UpTex, _DownTex;
  std::vector<Color32> pixels;
  std::shared_ptr<engine::Cubemap> skyboxReflectionCubemap;
  std::vector<Color32> skyboxReflectionCubemapPixels;
  int skyboxReflectionCubemapSize = 0;
  int skyboxRenderNth_count = 0, skyboxRenderNth_tex = 0;

  // ---- Operations -------------------------------------------------------------------------------
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  /// Back into the air, or to the start pose with enableRecoverVehicleReset; always true.
  bool recoverVehicle();
  void ProcessClouds(float timeLapsus);
  void ProcessGround(float timeLapsus);
  void ProcessCamera(float timeLapsus);
  void FindNodes(engine::Node& e, int r);
  void ProcessSounds(float timeLapsus);
  static void ProcessSounds_getVolumeAndPitch(float inputmin, float inputmax, float soundmin_pivotScale,
                                              float soundmin_pitchBase, float soundmin_pitchScale,
                                              float soundmax_pivotScale, float soundmax_pitchBase,
                                              float soundmax_pitchScale, float& volume_soundmin,
                                              float& volume_soundmax, float& pitch_soundmin, float& pitch_soundmax);
  void ProcessSkybox();
  void Skybox_Start();
  bool getSkyboxRenderingColor(float height, bool renderSpace, Color& output) const;
  bool PreProcessSkyboxTexture(float height);
  bool ProcessSkyboxTexture(int faceid, engine::SkyImage* tex, float height, int mode);

  /// The camera the rig moves: attachToCamera, else the main camera; null when there is none.
  engine::Camera* camera() const;
  /// The readout's text for this step (the speed meter's, or the message without an aircraft).
  std::string readoutText() const;
  void readoutText(std::string& out) const;

 private:
  void frameAndStepCommon();
  void updateCursorAndReadouts();
  void applyFog();
  engine::Node* findByName(const std::string& name) const;
  std::string readout_;  ///< the readout's text, built in place each camera step
};

/// The camera rig under its second name; behaves identically.
class GSCamera : public GSCameraAux {
  ENGINE_COMPONENT(GSCamera)
 public:
  using BaseComponent = GSCameraAux;
};

}  // namespace kit
