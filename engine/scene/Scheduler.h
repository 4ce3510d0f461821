#pragma once
// Deferred work of components: scheduled calls by name and running step sequences.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Sequence.h"

namespace engine {

class Component;

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();

  void invoke(Component& owner, std::string_view method, float delaySeconds, float repeatSeconds = -1.0f);
  void cancel(const Component& owner, std::string_view method);
  void cancelAll(const Component& owner);
  bool isInvoking(const Component& owner, std::string_view method) const;

  void start(Component& owner, Sequence sequence);
  void stopAll(const Component& owner);

  /// After Update: scheduled calls and sequences that came due.
  void runDue();
  /// After the GUI passes: sequences waiting for the end of the frame.
  void runEndOfFrame();
  /// Drops everything owned by destroyed components.
  void dropDead();
  void clear();

  std::size_t pendingCalls() const { return calls_.size(); }
  std::size_t runningSequences() const { return sequences_.size(); }

 private:
  struct Call {
    Ref<Component> owner;
    const Component* ownerRaw;
    std::string method;
    double due;
    float repeat;
    unsigned long long order;
  };
  struct Running {
    Ref<Component> owner;
    const Component* ownerRaw;
    Sequence::Handle handle;
  };
  void resume(Running& r);
  void resumeAll(const std::vector<Sequence::Handle>& ready);

  std::vector<Call> calls_;
  std::vector<Call> dueBuffer_;  ///< runDue's list, kept so that a pass allocates nothing
  std::vector<Running> sequences_;
  unsigned long long nextOrder_ = 0;
  // No pending call is due before this (game seconds): most frames have nothing due, and the
  // pending list of a level holds dozens of calls.
  double earliest_ = 0.0;
  // Object::deathCount() when dead owners were last dropped: none can have died since.
  unsigned long long deathsSeen_ = ~0ull;
  // No sequence waiting for seconds wakes before this; the others are looked at every frame
  // while `sequencesChanged_` (set by every resume) says the list needs a look.
  double nextWake_ = 0.0;
  bool sequencesChanged_ = true;
};

}  // namespace engine
