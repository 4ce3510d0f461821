/*
 * The awaiters leave a note in the coroutine's promise: the kind of wait, its deadline or load,
 * and the frame it suspended in. None of them resumes the handle, so the code that does must go by
 * these fields.
 */
#include "engine/scene/Sequence.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

namespace engine {

void Sequence::promise_type::unhandled_exception() {
  // Rethrowing recovers the exception's type, so that what() can be logged. The exception goes no
  // further: the sequence then ends at its final suspend point.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::error(std::string("step sequence failed: ") + e.what());
  } catch (...) {
    Log::error("step sequence failed");
  }
}

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Sequence::Wait::Seconds;
  p.until = Time::clock().gameTime + seconds;
  p.suspendedFrame = Time::frameCount();
}

void WaitNextFrame::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Sequence::Wait::NextFrame;
  p.suspendedFrame = Time::frameCount();
}

void WaitEndOfFrame::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Sequence::Wait::EndOfFrame;
  p.suspendedFrame = Time::frameCount();
}

bool WaitLoad::await_ready() const noexcept { return !load || load->isDone; }

void WaitLoad::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Sequence::Wait::Load;
  // Shares ownership, since the awaiter holds only a raw pointer.
  p.load = load ? load->shared_from_this() : nullptr;
  p.suspendedFrame = Time::frameCount();
}

}  // namespace engine
