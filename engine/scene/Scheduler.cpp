#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
constexpr std::size_t kRoom = 256;
}  // namespace

// A call scheduled on every frame for a few seconds (a fading prompt) keeps a few hundred
// pending: room for them from the start, so a level in flight allocates nothing for them.
Scheduler::Scheduler() {
  calls_.reserve(kRoom);
  dueBuffer_.reserve(kRoom);
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::invoke(Component& owner, std::string_view method, float delay, float repeat) {
  if (!owner.classInfo().findMethod(method)) {
    Log::warning("scheduled call of unknown operation " + owner.classInfo().name + "." + std::string(method));
    return;
  }
  if (!(delay >= 0.0f)) delay = 0.0f;
  calls_.push_back({Ref<Component>(&owner), &owner, std::string(method), Time::clock().gameTime + delay, repeat,
                    nextOrder_++});
  earliest_ = std::min(earliest_, calls_.back().due);
}

void Scheduler::cancel(const Component& owner, std::string_view method) {
  std::erase_if(calls_, [&](const Call& c) { return c.ownerRaw == &owner && c.method == method; });
}

void Scheduler::cancelAll(const Component& owner) {
  std::erase_if(calls_, [&](const Call& c) { return c.ownerRaw == &owner; });
}

bool Scheduler::isInvoking(const Component& owner, std::string_view method) const {
  for (const Call& c : calls_)
    if (c.ownerRaw == &owner && c.method == method && c.owner) return true;
  return false;
}

void Scheduler::start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return;
  sequences_.push_back({Ref<Component>(&owner), &owner, h});
  // The first segment runs at once; it may start more sequences, so index again after.
  Running r = sequences_.back();
  resume(r);
}

void Scheduler::stopAll(const Component& owner) {
  for (Running& r : sequences_)
    if (r.ownerRaw == &owner && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
  std::erase_if(sequences_, [](const Running& r) { return !r.handle; });
}

void Scheduler::resume(Running& r) {
  Sequence::Handle h = r.handle;
  if (!h || h.done()) return;
  sequencesChanged_ = true;
  h.promise().wait = Sequence::Wait::None;
  h.promise().load.reset();
  h.resume();
  if (h.done()) {
    for (Running& s : sequences_)
      if (s.handle == h) s.handle = {};
    h.destroy();
  }
}

void Scheduler::runDue() {
  dropDead();
  double now = Time::clock().gameTime;
  // Calls due now, earliest first; calls made by these run on a later pass.
  std::vector<Call> due;
  due.swap(dueBuffer_);
  if (!(now + 1e-6 < earliest_)) {
    earliest_ = std::numeric_limits<double>::infinity();
    // The pending list has no order (the due ones are sorted below), so a due call's place is
    // taken by the last one instead of every later call moving up.
    for (std::size_t i = 0; i < calls_.size();) {
      if (calls_[i].due <= now + 1e-6) {
        due.push_back(std::move(calls_[i]));
        if (i + 1 < calls_.size()) calls_[i] = std::move(calls_.back());
        calls_.pop_back();
      } else {
        earliest_ = std::min(earliest_, calls_[i].due);
        ++i;
      }
    }
  }
  // `order` is unique, so a plain sort is stable here (and, unlike stable_sort, allocates nothing).
  std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Call& c : due) {
    Component* owner = c.owner.get();
    if (!owner || owner->isDestroying()) continue;
    if (c.repeat > 0.0f) {
      calls_.push_back({c.owner, c.ownerRaw, c.method, c.due + c.repeat, c.repeat, nextOrder_++});
      earliest_ = std::min(earliest_, calls_.back().due);
    }
    try {
      owner->call(c.method);
    } catch (const std::exception& e) {
      Log::error("scheduled call " + c.method + " failed: " + e.what());
    }
  }
  due.clear();
  dueBuffer_.swap(due);

  // Sequences waiting for game seconds only, none due yet, and none run or started since the
  // last look: nothing to resume.
  if (!sequencesChanged_ && now + 1e-6 < nextWake_) return;
  sequencesChanged_ = false;
  nextWake_ = std::numeric_limits<double>::infinity();
  long long frame = Time::frameCount();
  std::vector<Sequence::Handle> ready;
  for (Running& r : sequences_) {
    if (!r.handle || r.handle.done()) continue;
    auto& p = r.handle.promise();
    if (p.suspendedFrame >= frame) {  // suspended during this frame
      sequencesChanged_ = true;
      continue;
    }
    bool go = false;
    switch (p.wait) {
      case Sequence::Wait::Seconds:
        go = now + 1e-6 >= p.until;
        if (!go) nextWake_ = std::min(nextWake_, p.until);
        break;
      case Sequence::Wait::NextFrame: go = true; break;
      case Sequence::Wait::Load:
        go = !p.load || p.load->isDone;
        sequencesChanged_ = true;  // a load finishes on its own
        break;
      case Sequence::Wait::None: go = true; break;
      case Sequence::Wait::EndOfFrame: break;
    }
    if (go) ready.push_back(r.handle);
  }
  resumeAll(ready);
}

void Scheduler::runEndOfFrame() {
  std::vector<Sequence::Handle> ready;
  for (Running& r : sequences_)
    if (r.handle && !r.handle.done() && r.handle.promise().wait == Sequence::Wait::EndOfFrame)
      ready.push_back(r.handle);
  resumeAll(ready);
}

void Scheduler::resumeAll(const std::vector<Sequence::Handle>& ready) {
  // Resuming may start or end sequences, so each is looked up again and resumed from a copy.
  for (Sequence::Handle h : ready)
    for (Running& r : sequences_)
      if (r.handle == h) {
        Component* owner = r.owner.get();
        if (!owner || owner->isDestroying()) break;
        Running copy = r;
        resume(copy);
        break;
      }
  std::erase_if(sequences_, [](const Running& r) { return !r.handle; });
}

void Scheduler::dropDead() {
  if (deathsSeen_ == Object::deathCount()) return;
  deathsSeen_ = Object::deathCount();
  std::erase_if(calls_, [](const Call& c) { return !c.owner; });
  for (Running& r : sequences_)
    if (r.handle && !r.owner) {
      r.handle.destroy();
      r.handle = {};
    }
  std::erase_if(sequences_, [](const Running& r) { return !r.handle; });
}

void Scheduler::clear() {
  calls_.clear();
  for (Running& r : sequences_)
    if (r.handle) r.handle.destroy();
  sequences_.clear();
}

}  // namespace engine
