/*
 * Flies a stored winning run beside the live one and words the difference in time. Start looks for
 * the file and hands it to race, which swaps the ghost's nodes; Update then works from one number,
 * the level time since Awake: it places the ghost, compares newly passed targets with the stored
 * splits and writes the closing line once. With no best run loaded Update returns at once, and the
 * texts stay blank as Start left them.
 */
#include "game/replay/GhostRun.h"

#include <cmath>
#include <cstdio>

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/flow/MainMenu.h"
#include "game/flow/Settings.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/replay/ReplayRecorder.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GhostRun)

namespace {
constexpr float kGhostAlpha = 0.42f;
const engine::Color kAhead{0.3f, 1.0f, 0.4f, 1.0f};
const engine::Color kBehind{1.0f, 0.3f, 0.25f, 1.0f};

void show(const engine::Ref<engine::Text>& t, const std::string& s, const engine::Color& c = engine::Color::white()) {
  if (!t) return;
  t->text = s;
  t->color = c;
}

std::string secondsText(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f s", s);
  return b;
}
}  // namespace

void GhostRun::describe(engine::ClassBuilder<GhostRun>& c) {
  c.field("splitText", &GhostRun::splitText);
  c.field("bestText", &GhostRun::bestText);
  c.field("failBestText", &GhostRun::failBestText);
  c.field("splitSeconds", &GhostRun::splitSeconds);
}

// Awake runs as the scene is built, at the game time the recorder counts the level from.
void GhostRun::Awake() { start_ = engine::Time::clock().gameTime; }

void GhostRun::Start() {
  // Blanked before the early returns below, so a level without a usable best run shows no leftover
  // text.
  show(splitText, "");
  show(bestText, "");
  show(failBestText, "");
  const std::filesystem::path folder = replayFolder();
  if (folder.empty()) return;
  const std::filesystem::path file = bestRunFile(folder, scene().name(), MainMenu::CurrentLevel);
  std::error_code ec;
  // With an error code passed in, exists does not throw; a path that cannot be examined counts as
  // absent.
  if (!std::filesystem::exists(file, ec)) return;
  auto best = std::make_shared<ReplayFile>();
  std::string why;
  if (!ReplayFile::load(file, *best, why)) {
    engine::Log::warning("ghost: " + why);
    return;
  }
  if (best->outcome != RunOutcome::Won || best->path.empty()) return;
  race(std::move(best));
}

// The old ghost is destroyed before another is built, so a second call never leaves two. The ghost
// setting governs only the model: with it off, the split and closing texts still work from best_.
void GhostRun::race(std::shared_ptr<const ReplayFile> best) {
  best_ = std::move(best);
  if (ghost_) {
    scene().destroy(ghost_);
    ghost_ = nullptr;
  }
  if (best_ && Settings::current().ghost) buildGhost();
}

void GhostRun::buildGhost() {
  engine::Node* plane = scene().findNode("plane", true);
  engine::Node* models = plane ? plane->findChild("Models") : nullptr;
  if (!models) return;
  // The best run's own plane, else the one shown now.
  engine::Node* model = models->findChild("Model" + std::to_string(best_->plane));
  // There is no break, so among several active children the last one is taken.
  if (!model)
    for (const auto& c : models->children())
      if (c->activeSelf()) model = c.get();
  if (!model) return;
  ghost_ = scene().createNode("Ghost");
  // The model sits under the plane as it sits there: the frame between keeps its offset.
  engine::Node* frame = scene().createNode("Models", ghost_);
  frame->transform().setLocalPosition(models->transform().localPosition());
  frame->transform().setLocalRotation(models->transform().localRotation());
  frame->transform().setLocalScale(models->transform().localScale());
  engine::Node* copy = scene().instantiate(*model, frame);
  // The best run's plane may be one that is hidden now, and its copy would then start hidden too.
  copy->setActive(true);
  std::vector<engine::MeshRenderer*> meshes;
  copy->getComponentsInChildren(meshes, true);
  for (engine::MeshRenderer* m : meshes) {
    m->material.name = "Ghost";
    m->color.a = kGhostAlpha;
    m->castShadows = false;
  }
  // Placed at the path's start at once, so the ghost does not wait at the origin for the first
  // Update.
  const PathSample p = best_->pathAt(0.0);
  ghost_->transform().setPosition(p.position);
  ghost_->transform().setRotation(p.rotation);
}

double GhostRun::levelTime() const { return engine::Time::clock().gameTime - start_; }

std::string GhostRun::difference(double s) {
  char b[32];
  // Differences that would round to zero are printed as "+0.00 s": -0.003 would otherwise come out
  // as "-0.00 s".
  std::snprintf(b, sizeof b, "%+.2f s", std::fabs(s) < 0.005 ? 0.0 : s);
  return b;
}

void GhostRun::Update() {
  if (!best_) return;
  const double t = levelTime();
  if (ghost_) {
    const PathSample p = best_->pathAt(t);
    ghost_->transform().setPosition(p.position);
    ghost_->transform().setRotation(p.rotation);
    // Gone a moment after the best run ended there.
    ghost_->setActive(t <= best_->levelTime + 1.0);
  }
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // Catches up when several targets fall in one frame. targets_ also advances past the last stored
  // split, where nothing is shown. Passing at 12.30 s against a split of 12.80 s gives d = -0.50,
  // "Ahead of your best: -0.50 s".
  while (targets_ < gm->targetsPassed) {
    const std::size_t i = static_cast<std::size_t>(targets_++);
    if (i < best_->splits.size()) {
      const double d = t - best_->splits[i];
      show(splitText, (d <= 0 ? "Ahead of your best: " : "Behind your best: ") + difference(d), d <= 0 ? kAhead : kBehind);
      splitUntil_ = static_cast<float>(t) + splitSeconds;
    }
  }
  // -1 means no split is showing, so the text is cleared once and not on each later frame.
  if (splitUntil_ >= 0.0f && t > splitUntil_) {
    show(splitText, "");
    splitUntil_ = -1.0f;
  }
  if (decided_ || !gm->gameLogic) return;
  const std::string outcome = levelOutcome(*gm->gameLogic, gm);
  if (outcome == "won") {
    decided_ = true;
    // decided_ is already set, so t is the time of the first frame that saw the win. 58.50 s
    // against 60.00 s reads "New best run! -1.50 s on 60.00 s"; an exact tie counts as behind.
    const double d = t - best_->levelTime;
    show(bestText,
         d < 0 ? "New best run! " + difference(d) + " on " + secondsText(best_->levelTime)
               : difference(d) + " behind your best run (" + secondsText(best_->levelTime) + ")",
         d < 0 ? kAhead : kBehind);
  } else if (outcome == "failed") {
    decided_ = true;
    show(failBestText, "Your best run: " + secondsText(best_->levelTime));
  }
}

}  // namespace game
