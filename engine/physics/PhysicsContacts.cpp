// The contacts of a step: Bullet's manifolds become touching collider pairs, and the pairs'
// changes since the last step become enter, stay and exit callbacks.
#include <algorithm>
#include <functional>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldState.h"

namespace engine {

using namespace physics_detail;

// A solid pair adds one enter for the whole world. A trigger pair is counted under the node path
// of each side that is a trigger, so two overlapping triggers are both credited.
void physics_detail::countPair(WorldState& s, Phase phase, const PairRec& p) {
  if (!p.trigger) {
    if (phase == Phase::Enter) ++s.collisionEnters;
    return;
  }
  if (phase == Phase::Stay) return;
  for (Collider* c : {p.a, p.b})
    if (c->isTrigger()) {
      auto& n = s.triggerCounts[c->node().path()];
      (phase == Phase::Enter ? n.enters : n.exits)++;
    }
}

void PhysicsWorld::setTriggerShortcut(bool on) { state_->dispatcher.setSkipping(on); }
int PhysicsWorld::triggerShortcutsLastStep() const { return state_->dispatcher.skippedLastPass(); }

// Works in passes: gather raw points, sort them by pair, fold each run into one PairRec, then
// merge with the last step's pairs into s.events. No callbacks run here; deliverContacts makes
// them from s.events.
void PhysicsWorld::collectContacts() {
  WorldState& s = *state_;
  s.raw.clear();
  const int manifolds = s.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
    const ObjectTag* t0 = tagOf(m->getBody0());
    const ObjectTag* t1 = tagOf(m->getBody1());
    if (!t0 || !t1) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps manifold points for shapes that are near but still apart.
      if (pt.getDistance() > kTouchDistance) continue;
      Collider* c0 = colliderOf(*t0, pt.m_index0);
      Collider* c1 = colliderOf(*t1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->isTrigger() || c1->isTrigger();
      // Two solid colliders need a dynamic body on at least one side to make a contact; triggers
      // are exempt.
      if (!trigger && !isDynamic(bodyOf(c0)) && !isDynamic(bodyOf(c1))) continue;
      if (Physics::getIgnoreLayerCollision(c0->node().layer(), c1->node().layer())) continue;
      const Vector3 mid = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
      const Vector3 n = fromBt(pt.m_normalWorldOnB);  // from body1 towards body0
      // The lower address becomes a, so a pair has the same key whichever way round Bullet lists
      // its bodies. The normal is negated with the swap and always points towards a.
      if (std::less<const Collider*>()(c0, c1))
        s.raw.push_back({c0, c1, mid, n, pt.getDistance()});
      else
        s.raw.push_back({c1, c0, mid, -n, pt.getDistance()});
    }
  }
  std::sort(s.raw.begin(), s.raw.end(), [](const RawPoint& x, const RawPoint& y) {
    std::less<const Collider*> lt;
    if (x.a != y.a) return lt(x.a, y.a);
    return lt(x.b, y.b);
  });
  s.cur.clear();
  // Each run of equal keys becomes one pair: points AB, AB, AC give AB with first 0 and count 2,
  // then AC with first 2 and count 1.
  for (std::size_t i = 0; i < s.raw.size();) {
    std::size_t j = i;
    while (j < s.raw.size() && s.raw[j].a == s.raw[i].a && s.raw[j].b == s.raw[i].b) ++j;
    PairRec p;
    p.a = s.raw[i].a;
    p.b = s.raw[i].b;
    p.trigger = p.a->isTrigger() || p.b->isTrigger();
    p.first = static_cast<int>(i);
    p.count = static_cast<int>(j - i);
    Rigidbody* ra = bodyOf(p.a);
    Rigidbody* rbb = bodyOf(p.b);
    // The velocities from before the step are used because the solver has already altered the
    // current ones. A side without a body counts as at rest.
    const Vector3 va = ra ? ra->state_->preStepVelocity : Vector3{};
    const Vector3 vb = rbb ? rbb->state_->preStepVelocity : Vector3{};
    p.relVelA = vb - va;
    ++p.a->state_->booked;
    ++p.b->state_->booked;
    s.cur.push_back(p);
    i = j;
  }
  // Merge with the last step's pairs into enter, stay and exit.
  s.events.clear();
  // Both lists are sorted by the same key, so one walk is enough. With AB, AC now and AB, BC
  // before, AB stays, AC enters and BC exits.
  std::size_t i = 0, k = 0;
  while (i < s.cur.size() || k < s.prev.size()) {
    if (k >= s.prev.size() || (i < s.cur.size() && keyLess(s.cur[i], s.prev[k]))) {
      s.events.push_back({Phase::Enter, s.cur[i]});
      s.cur[i].announced = false;
      ++i;
    } else if (i >= s.cur.size() || keyLess(s.prev[k], s.cur[i])) {
      // A pair whose enter was not delivered leaves silently, so receivers get no exit without an
      // enter.
      if (s.prev[k].announced) s.events.push_back({Phase::Exit, s.prev[k]});
      ++k;
    } else {
      // A pair still waiting for its enter is given Enter again instead of Stay.
      s.cur[i].announced = s.prev[k].announced;
      s.events.push_back({s.prev[k].announced ? Phase::Stay : Phase::Enter, s.cur[i]});
      ++i;
      ++k;
    }
  }
  // Each pair in prev holds one booking on both its colliders. The new pairs were booked above, so
  // the old ones are released before the lists change places.
  for (const PairRec& p : s.prev) {
    --p.a->state_->booked;
    --p.b->state_->booked;
  }
  s.prev.swap(s.cur);
}

namespace {

using Receivers = Node* [2];

// The body's node is a second receiver only if it differs from the collider's node, otherwise its
// components would be called twice.
void receiversOf(Collider& c, Rigidbody* body, Receivers& out) {
  out[0] = &c.node();
  out[1] = (body && &body->node() != &c.node()) ? &body->node() : nullptr;
}

// Components without their own code for the callback are passed over: the plane's node has a
// score of them, and a trigger stay goes to both sides every step.
template <class Fn>
void eachReceiver(Node* node, unsigned callback, bool lenient, Fn&& fn) {
  if (!node) return;
  const auto& comps = node->components();
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* comp = comps[i].get();
    if (!comp->handles(callback)) continue;
    // The lenient test ignores whether the node is active, so components on a node that is being
    // switched off still hear of the exit.
    bool ok = lenient ? comp->enabled() : comp->isActiveAndEnabled();
    if (ok) fn(*comp);
  }
}

unsigned callbackOf(Phase phase, bool trigger) {
  switch (phase) {
    case Phase::Enter: return trigger ? ClassInfo::kOnTriggerEnter : ClassInfo::kOnCollisionEnter;
    case Phase::Stay: return trigger ? ClassInfo::kOnTriggerStay : ClassInfo::kOnCollisionStay;
    case Phase::Exit: break;
  }
  return trigger ? ClassInfo::kOnTriggerExit : ClassInfo::kOnCollisionExit;
}

// Writes the pair as seen from self. If a moves at 3 m/s along x and b rests, relVelA is -3: a is
// told -3 and b is told 3.
void fillCollision(Collision& out, const WorldState& s, const PairRec& p, Collider& self, Collider& other,
                   bool selfIsA, bool withPoints) {
  out.node = &other.node();
  out.collider = &other;
  out.rigidbody = bodyOf(&other);
  out.relativeVelocity = selfIsA ? p.relVelA : -p.relVelA;
  out.contacts.clear();
  // An exiting pair dates from an earlier step, and its first and count no longer match s.raw,
  // which has been refilled since.
  if (!withPoints) return;
  for (int i = p.first; i < p.first + p.count; ++i) {
    const RawPoint& r = s.raw[static_cast<std::size_t>(i)];
    out.contacts.push_back({r.point, selfIsA ? r.normalToA : -r.normalToA, r.separation, &self, &other});
  }
}

// Tells one side of a pair. The Collision is filled once and shared by all receivers on that side;
// triggers get just the other collider, so the filling is skipped.
void deliverSide(WorldState& s, Phase phase, const PairRec& p, Collider& self, Collider& other, bool selfIsA,
                 bool lenient, Collision& collision, Rigidbody* selfBody) {
  Receivers nodes;
  receiversOf(self, selfBody, nodes);
  if (!p.trigger) fillCollision(collision, s, p, self, other, selfIsA, phase != Phase::Exit);
  for (Node* n : nodes) {
    eachReceiver(n, callbackOf(phase, p.trigger), lenient, [&](Component& comp) {
      switch (phase) {
        case Phase::Enter:
          if (p.trigger) guardedCall(comp, "OnTriggerEnter", [&] { comp.OnTriggerEnter(other); });
          else guardedCall(comp, "OnCollisionEnter", [&] { comp.OnCollisionEnter(collision); });
          break;
        case Phase::Stay:
          if (p.trigger) guardedCall(comp, "OnTriggerStay", [&] { comp.OnTriggerStay(other); });
          else guardedCall(comp, "OnCollisionStay", [&] { comp.OnCollisionStay(collision); });
          break;
        case Phase::Exit:
          if (p.trigger) guardedCall(comp, "OnTriggerExit", [&] { comp.OnTriggerExit(other); });
          else guardedCall(comp, "OnCollisionExit", [&] { comp.OnCollisionExit(collision); });
          break;
      }
    });
  }
}

}  // namespace

void physics_detail::deliverExitNow(WorldState& s, const PairRec& p, Collider& leaving) {
  countPair(s, Phase::Exit, p);
  // A local object, because this can run while a callback further up the stack is still reading
  // s.collision.
  Collision collision;
  Collider& other = (p.a == &leaving) ? *p.b : *p.a;
  const bool leavingIsA = p.a == &leaving;
  // The leaving collider has no state any more: its body node is found by walking up.
  Rigidbody* leavingBody = leaving.node().getComponentInParent<Rigidbody>();
  deliverSide(s, Phase::Exit, p, leaving, other, leavingIsA, true, collision, leavingBody);
  // The other side is told under the normal rules, and only while it still has a state.
  if (other.state()) deliverSide(s, Phase::Exit, p, other, leaving, !leavingIsA, false, collision, bodyOf(&other));
}

// Not a pure test: a collider that is being destroyed or is no longer active is removed from the
// world on the spot.
bool PhysicsWorld::stillInContact(Collider& c) {
  if (c.world_ != this || !c.state_) return false;
  if (c.isDestroying() || c.node().isDestroying() || !c.isActiveAndEnabled()) {
    removeCollider(c);
    return false;
  }
  return true;
}

// Callbacks may disable, destroy or remove colliders, so each event is checked again just before
// it goes out, and once more between its two sides.
void PhysicsWorld::deliverContacts() {
  WorldState& s = *state_;
  for (std::size_t e = 0; e < s.events.size(); ++e) {
    // Copied, so the event stays intact whatever the callbacks do to the world's lists.
    const Event ev = s.events[e];
    if (ev.phase != Phase::Exit) {
      if (!stillInContact(*ev.pair.a) || !stillInContact(*ev.pair.b)) continue;
      // Still a pair: it was not dropped by a callback in the meantime.
      auto it = std::lower_bound(s.prev.begin(), s.prev.end(), ev.pair, keyLess);
      if (it == s.prev.end() || it->a != ev.pair.a || it->b != ev.pair.b) continue;
      // Set before the callbacks run, so a pair that ends during its own enter already counts as
      // announced.
      it->announced = true;
    }
    countPair(s, ev.phase, ev.pair);
    Collider& a = *ev.pair.a;
    Collider& b = *ev.pair.b;
    // An exit of a pair whose side has left already went out when it left.
    deliverSide(s, ev.phase, ev.pair, a, b, true, false, s.collision, bodyOf(&a));
    // The callbacks on a's side may have taken b out of the world.
    if (ev.phase != Phase::Exit && !stillInContact(b)) continue;
    deliverSide(s, ev.phase, ev.pair, b, a, false, false, s.collision, bodyOf(&b));
  }
  s.events.clear();
}


}  // namespace engine
