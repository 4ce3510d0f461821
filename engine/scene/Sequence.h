#pragma once
// Step sequences: C++20 coroutines that wait for game seconds, the next frame, the end of the
// frame or an asynchronous scene load, and resume on the main thread. Write them as member
// functions returning Sequence and start them with Component::startSequence; the first segment
// runs at once.
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

struct AsyncLoad;

class Sequence {
 public:
  enum class Wait { None, Seconds, NextFrame, EndOfFrame, Load };

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0.0;           // game time, for Seconds
    long long suspendedFrame = 0; // frame in which it suspended
    std::shared_ptr<AsyncLoad> load;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

/// Waits this many seconds of game time (never comes due while the time scale is 0).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes after the next frame's updates.
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes after this frame's rendering and GUI passes.
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes once an asynchronous scene load is done. Awaiters stay trivially destructible: GCC 12
/// may destroy a co_await temporary twice when a suspended sequence is dropped.
struct WaitLoad {
  WaitLoad(const std::shared_ptr<AsyncLoad>& op) : load(op.get()) {}  // NOLINT: reads like a wait
  AsyncLoad* load;
  bool await_ready() const noexcept;
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
