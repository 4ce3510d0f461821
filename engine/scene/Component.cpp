/*
 * Passes a component's requests on to its node, its scene and the current engine's scheduler.
 * Enabling and by-name calls carry logic of their own: the first decides whether the scene must
 * act, the second checks the argument before running anything.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {

// These three dereference node_, which is null until the component is attached, so constructors
// cannot use them.
Transform& Component::transform() const { return node_->transform(); }
Scene& Component::scene() const { return node_->scene(); }
const std::string& Component::name() const { return node_->name(); }

bool Component::refreshActive() const {
  // Records which count the answer belongs to; once the count moves on, the cached answer is
  // stale.
  activeAt_ = Node::activityChangeCount();
  activeCached_ = node_->activeInHierarchy();
  return activeCached_;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Node::noteActivityChange();
  // In these cases only the flag changes, and the scene is not told.
  if (destroyRequested_ || !node_->activeInHierarchy() || node_->scene().building()) return;
  if (on)
    node_->scene().activateComponent(*this);
  else
    node_->scene().deactivateComponent(*this);
}

void Component::invoke(std::string_view method, float seconds) { Engine::current().scheduler().invoke(*this, method, seconds); }
void Component::invokeRepeating(std::string_view method, float seconds, float repeatSeconds) {
  Engine::current().scheduler().invoke(*this, method, seconds, repeatSeconds);
}
void Component::cancelInvoke(std::string_view method) { Engine::current().scheduler().cancel(*this, method); }
void Component::cancelInvoke() { Engine::current().scheduler().cancelAll(*this); }
bool Component::isInvoking(std::string_view method) const {
  return Engine::current().scheduler().isInvoking(*this, method);
}
void Component::startSequence(Sequence sequence) { Engine::current().scheduler().start(*this, std::move(sequence)); }
void Component::stopAllSequences() { Engine::current().scheduler().stopAll(*this); }

bool Component::call(std::string_view method, const MessageArg& arg) {
  const MethodInfo* m = classInfo().findMethod(method);
  // Text sent to a number operation returns false without running it; no argument is accepted and
  // reads as 0.
  if (!m || !m->accepts(arg)) return false;
  m->call(*this, arg);
  return true;
}

}  // namespace engine
