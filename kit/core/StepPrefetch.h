#pragma once
// Hides the memory latency of a fleet's step. Each aircraft keeps the lines its step reads (its
// own object, its surfaces' records and nodes, its hinges); while one aircraft steps, the lines
// of the one that stepped right after it last time are fetched, so that by its turn they are in
// cache. In a fleet too large for the cache this turns one miss after another into misses in
// parallel; in a small one the lines are there already and the fetches cost a few instructions.
// Fetching never changes a result: a list that is out of date only fetches the wrong lines.
// While every aircraft's lines together would fit the cache, nothing is fetched.
//
// The order is learnt, not told: each step links the aircraft stepped last to this one. An
// aircraft steps and dies on one thread; leaving unlinks it, so no link outlives its target.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

class alignas(64) StepPrefetch {
 public:
  StepPrefetch() = default;
  // A copy is a new aircraft: it has its own lines and its own place in the order.
  StepPrefetch(const StepPrefetch&) {}
  StepPrefetch& operator=(const StepPrefetch&) { return *this; }
  ~StepPrefetch();

  /// Below this many lines held by all aircraft together (a quarter of a core's 1 MB cache,
  /// leaving room for the world's step), the fleet stays in cache and nothing is fetched.
  static constexpr std::size_t kFetchFrom = 4096;

  /// Forgets the lines (not the place in the order).
  void clear();
  /// The lines of `bytes` from `p`; null or empty adds nothing.
  void add(const void* p, std::size_t bytes);
  /// Sorts the lines and merges the ranges that touch; call after the last add.
  void seal();
  /// At the start of the owner's step: links it behind the one stepped before it and fetches
  /// ahead for those that come next.
  void stepping();

  /// The few lines the owner's per-frame pass reads (beside the step, in the same order).
  static constexpr int kFrameLines = 8;
  /// Adds `p`'s line to them; past kFrameLines lines, nothing.
  void addFrameLine(const void* p);
  /// At the start of the owner's per-frame pass: fetches the frame lines of the one after it.
  void framing() const;
  int frameLines() const { return frameCount_; }

  /// Lines held, after seal().
  std::size_t lines() const { return lines_; }
  /// Lines held by every aircraft there is.
  static std::size_t allLines() { return allLines_.load(std::memory_order_relaxed); }
  /// Whether `p`'s line is among those held.
  bool holds(const void* p) const;
  /// The one stepped right after this one last time, if it is still there.
  const StepPrefetch* next() const { return next_; }

 private:
  void link(StepPrefetch* next);

  // What the ones stepping before this one read of it: the first line for a step, the second
  // for a frame.
  StepPrefetch* next_ = nullptr;
  /// A line's address with (lines − 1) of its run in the low six bits.
  std::vector<std::uintptr_t> ranges_;
  StepPrefetch* prev_ = nullptr;
  std::size_t lines_ = 0;
  alignas(64) const void* frame_[kFrameLines] = {};
  int frameCount_ = 0;
  static thread_local StepPrefetch* last_;
  static std::atomic<std::size_t> allLines_;
};

}  // namespace kit
