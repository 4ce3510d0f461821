#pragma once
// Base of nodes and components: a liveness token that weak references check, so a reference to
// something destroyed reads as null instead of dangling.
#include <atomic>
#include <memory>

namespace engine {

class Object {
 public:
  Object() : alive_(std::make_shared<bool>(true)) {}
  virtual ~Object() { markDead(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool isAlive() const { return *alive_; }
  const std::shared_ptr<bool>& aliveToken() const { return alive_; }
  /// Bumped whenever an object dies: while it stays put, every token checked since is still alive.
  /// Only ever compared for equality.
  static unsigned long long deathCount() { return deaths_.load(std::memory_order_relaxed); }

 protected:
  void markDead() {
    if (*alive_) deaths_.fetch_add(1, std::memory_order_relaxed);
    *alive_ = false;
  }

 private:
  static inline std::atomic<unsigned long long> deaths_{0};
  std::shared_ptr<bool> alive_;
};

/// Weak reference to a node or component: null once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }  // NOLINT: implicit on purpose, like a pointer
  template <class U>
  Ref(const Ref<U>& o) {
    reset(o.get());
  }

  void reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? static_cast<const Object*>(p)->aliveToken() : nullptr;
    seenAt_ = ~0ull;
  }
  /// The token is read again only after some object died since the last look: in a scene of
  /// thousands of aircraft each token is a cache miss of its own.
  T* get() const {
    if (!ptr_) return nullptr;
    const unsigned long long deaths = Object::deathCount();
    if (seenAt_ == deaths) return ptr_;
    if (!*token_) return nullptr;
    seenAt_ = deaths;
    return ptr_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  /// The raw target even if destroyed; only for identity checks.
  T* raw() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> token_;
  mutable unsigned long long seenAt_ = ~0ull;  ///< Object::deathCount() when the target was last seen alive
};

}  // namespace engine
