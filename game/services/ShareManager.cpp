/*
 * Shares a screenshot with an invitation text, opens a prepared mail and opens the store page.
 * Sharing runs as a sequence: wait for the end of the frame, write a picture to the cache folder,
 * then hand it to the share sheet in finishShare(), which each outcome of the capture reaches.
 * Results for the player go through tell(), and OnGUI() draws that notice until its time is up.
 */
#include "game/services/ShareManager.h"

#include <filesystem>
#include <vector>

#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AdSettings.h"
#include "engine/platform/ShareSheet.h"
#include "engine/platform/SystemLinks.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/PngWriter.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Engine.h"
#include "game/services/AdManager.h"

namespace game {

namespace fs = std::filesystem;

ENGINE_REGISTER_COMPONENT(ShareManager)

namespace {
constexpr double kNoticeSeconds = 4.0;

// Without an engine the time stays at 0, so a notice set then does not expire.
double realTime() {
  engine::Engine* e = engine::Engine::find();
  return e ? e->clock().realTime : 0.0;
}

std::string rateLink() {
  AdManager* ads = AdManager::Instance();
  return ads ? ads->RateLink : std::string();
}

/// The cache folder of the game: "cache" in the data folder; empty with `error` if there is none.
fs::path cacheFolder(std::string& error) {
  fs::path data = engine::Prefs::dataDir(&error);
  if (data.empty()) return {};
  fs::path dir = data / "cache";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot make the folder " + dir.string() + ": " + ec.message();
    return {};
  }
  return dir;
}
}  // namespace

void ShareManager::describe(engine::ClassBuilder<ShareManager>& c) {
  c.field("shareText", &ShareManager::shareText);
  c.field("emailAddress", &ShareManager::emailAddress);
  c.field("emailSubject", &ShareManager::emailSubject);
  c.field("emailBody", &ShareManager::emailBody);
  c.method("ShareApp", &ShareManager::ShareApp);
  c.method("SendMail", &ShareManager::SendMail);
  c.method("OpenRateURL", &ShareManager::OpenRateURL);
}

// Values set in the scene win; each empty field is filled on its own, so a scene can override just
// the subject, for example.
void ShareManager::Awake() {
  const engine::AdSettings& s = engine::AdSettings::current();
  if (emailAddress.empty()) emailAddress = s.emailAddress;
  if (emailSubject.empty()) emailSubject = s.emailSubject;
  if (emailBody.empty()) emailBody = s.emailBody;
}

std::string ShareManager::shareMessage() const { return shareText + "\n" + rateLink(); }

void ShareManager::ShareApp() { startSequence(shareSequence()); }

engine::Sequence ShareManager::shareSequence() {
  // The frame is captured once it is fully drawn.
  co_await engine::WaitEndOfFrame{};
  std::string error;
  const fs::path dir = cacheFolder(error);
  if (dir.empty()) {
    finishShare(false, error);
    co_return;
  }
  const std::string path = (dir / kImageName).string();
  // The capture may finish after this component is gone, so the callback holds a checked reference
  // instead of a bare this.
  engine::Ref<ShareManager> self(this);
  // True means the capture was accepted and the callback will finish the share; going on from here
  // as well would share twice.
  if (engine::ScreenCapture::captureAtEndOfFrame(path, [self](bool ok, const std::string& result) {
        if (self) self->finishShare(ok, result);
      }))
    co_return;
  // A headless run draws no frame: the shared picture is a plain one of the screen's size.
  const int w = engine::Input::screenWidth(), h = engine::Input::screenHeight();
  // Four bytes per pixel. Widening before multiplying keeps the size from overflowing int.
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 20;
    rgba[i + 1] = 30;
    rgba[i + 2] = 50;
    rgba[i + 3] = 255;
  }
  const bool ok = engine::writePng(path, w, h, rgba.data(), error);
  finishShare(ok, ok ? path : error);
}

// The second argument is the picture's path on success and the error text on failure.
void ShareManager::finishShare(bool captured, const std::string& pathOrError) {
  if (!captured) {
    tell("Share failed: " + pathOrError);
    // tell() must come first, because the log line reuses the notice it has just stored.
    engine::Log::warning("ShareManager: " + notice_);
    return;
  }
  const std::string message = shareMessage();
  engine::Log::info("Share Message: " + message);
  engine::ShareSheet::Result r = engine::ShareSheet::share(pathOrError, kProductName, message);
  // Counts only shares that the sheet reported as ok; its message is shown either way.
  if (r.ok) ++shares_;
  tell(r.message);
}

// A successful open shows no notice and leaves an earlier one as it was.
void ShareManager::SendMail() {
  const std::string link = engine::SystemLinks::mailto(emailAddress, emailSubject, emailBody);
  std::string error;
  if (!engine::SystemLinks::open(link, &error)) tell("Mail failed: " + error);
}

void ShareManager::OpenRateURL() {
  const std::string link = rateLink();
  std::string error;
  if (link.empty()) tell("No store page is set for this build");
  else if (!engine::SystemLinks::open(link, &error)) tell("The store page did not open: " + error);
}

// A new notice replaces the current one and restarts the four seconds.
void ShareManager::tell(std::string text) {
  notice_ = std::move(text);
  noticeUntil_ = realTime() + kNoticeSeconds;
}

void ShareManager::OnGUI() {
  // An expired notice is only no longer drawn; its text stays readable through notice().
  if (notice_.empty() || realTime() > noticeUntil_) return;
  using engine::GUI;
  const float W = static_cast<float>(GUI::screenWidth()), H = static_cast<float>(GUI::screenHeight());
  // Sizes are laid out for a screen 480 high. At 960, k is 2: the font is 30 and the label is 104
  // high, starting 250 above the bottom edge.
  const float k = H / 480.0f;
  engine::GUIStyle style = GUI::skin().label;
  style.alignment = engine::TextAnchor::MiddleCenter;
  style.fontSize = static_cast<int>(15 * k);
  style.wordWrap = true;
  style.background = {0.05f, 0.05f, 0.08f, 0.9f};
  // Right of the bottom-left ad slot, above the bottom row of buttons.
  GUI::Label({W * 0.39f, H - 125 * k, W * 0.59f, 52 * k}, notice_, style);
}

}  // namespace game
