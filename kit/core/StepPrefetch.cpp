#include "kit/core/StepPrefetch.h"

#include <algorithm>

namespace kit {

namespace {
constexpr std::uintptr_t kLine = 64;
constexpr std::uintptr_t kRunMask = kLine - 1;  // a run holds up to 64 lines
constexpr std::uintptr_t kMergeGap = 2;         // lines

inline void fetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p, 0, 3);
  // A run of fetches and nothing else reads as dead code to the optimiser, which would drop it.
  asm volatile("" ::: "memory");
#else
  (void)p;
#endif
}

inline void fetchRuns(const std::uintptr_t* r, std::size_t n) {
  // Most runs are a few lines: each line is one instruction, the rest of a run's lines are
  // jumped into rather than counted down.
  for (std::size_t i = 0; i < n; ++i) {
    const char* p = reinterpret_cast<const char*>(r[i] & ~kRunMask);
    std::uintptr_t lines = (r[i] & kRunMask) + 1;
    for (; lines >= 8; lines -= 8, p += 8 * kLine) {
      fetch(p), fetch(p + kLine), fetch(p + 2 * kLine), fetch(p + 3 * kLine);
      fetch(p + 4 * kLine), fetch(p + 5 * kLine), fetch(p + 6 * kLine), fetch(p + 7 * kLine);
    }
    switch (lines) {
      case 7: fetch(p + 6 * kLine); [[fallthrough]];
      case 6: fetch(p + 5 * kLine); [[fallthrough]];
      case 5: fetch(p + 4 * kLine); [[fallthrough]];
      case 4: fetch(p + 3 * kLine); [[fallthrough]];
      case 3: fetch(p + 2 * kLine); [[fallthrough]];
      case 2: fetch(p + kLine); [[fallthrough]];
      case 1: fetch(p); [[fallthrough]];
      default: break;
    }
  }
}
}  // namespace

thread_local StepPrefetch* StepPrefetch::last_ = nullptr;
std::atomic<std::size_t> StepPrefetch::allLines_{0};

StepPrefetch::~StepPrefetch() {
  clear();
  if (prev_) prev_->next_ = nullptr;
  if (next_) next_->prev_ = nullptr;
  if (last_ == this) last_ = nullptr;
}

void StepPrefetch::clear() {
  allLines_.fetch_sub(lines_, std::memory_order_relaxed);
  lines_ = 0;
  ranges_.clear();
  frameCount_ = 0;
}

void StepPrefetch::addFrameLine(const void* p) {
  if (!p) return;
  const std::uintptr_t line = reinterpret_cast<std::uintptr_t>(p) & ~kRunMask;
  for (int i = 0; i < frameCount_; ++i)
    if (reinterpret_cast<std::uintptr_t>(frame_[i]) == line) return;
  if (frameCount_ < kFrameLines) frame_[frameCount_++] = reinterpret_cast<const void*>(line);
}

void StepPrefetch::framing() const {
  const StepPrefetch* n1 = next_;
  if (!n1 || n1 == this || allLines() < kFetchFrom) return;
  for (int i = 0; i < n1->frameCount_; ++i) fetch(n1->frame_[i]);
  // The one after: its order and its frame lines, read at the next aircraft's turn.
  if (const StepPrefetch* n2 = n1->next_; n2 && n2 != this) {
    fetch(n2);
    fetch(n2->frame_);
  }
}

void StepPrefetch::add(const void* p, std::size_t bytes) {
  if (!p || bytes == 0) return;
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p) & ~kRunMask;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + bytes;
  while (at < end) {
    const std::uintptr_t lines = std::min<std::uintptr_t>((end - at + kLine - 1) / kLine, kLine);
    ranges_.push_back(at | (lines - 1));
    at += lines * kLine;
  }
}

void StepPrefetch::seal() {
  std::sort(ranges_.begin(), ranges_.end());
  std::vector<std::uintptr_t> merged;
  merged.reserve(ranges_.size());
  std::uintptr_t from = 0, to = 0;  // the run being built: [from, to)
  auto flush = [&] {
    while (from < to) {
      const std::uintptr_t lines = std::min<std::uintptr_t>((to - from) / kLine, kLine);
      merged.push_back(from | (lines - 1));
      from += lines * kLine;
    }
  };
  for (const std::uintptr_t r : ranges_) {
    const std::uintptr_t a = r & ~kRunMask, b = a + ((r & kRunMask) + 1) * kLine;
    // A gap of a line or two is fetched with its neighbours: a line costs less than a run.
    if (from == to || a > to + kMergeGap * kLine) {
      flush();
      from = a;
      to = b;
    } else {
      to = std::max(to, b);
    }
  }
  flush();
  ranges_ = std::move(merged);
  allLines_.fetch_sub(lines_, std::memory_order_relaxed);
  lines_ = 0;
  for (const std::uintptr_t r : ranges_) lines_ += (r & kRunMask) + 1;
  allLines_.fetch_add(lines_, std::memory_order_relaxed);
}

bool StepPrefetch::holds(const void* p) const {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p) & ~kRunMask;
  for (const std::uintptr_t r : ranges_) {
    const std::uintptr_t from = r & ~kRunMask;
    if (a >= from && a < from + ((r & kRunMask) + 1) * kLine) return true;
  }
  return false;
}

void StepPrefetch::link(StepPrefetch* next) {
  if (next_ == next) return;
  if (next_) next_->prev_ = nullptr;
  if (next->prev_) next->prev_->next_ = nullptr;
  next_ = next;
  next->prev_ = this;
}

void StepPrefetch::stepping() {
  if (StepPrefetch* last = last_; last != this) {
    if (last) last->link(this);
    last_ = this;
  }
  // Three deep, each stage reading only what the stage before fetched a step earlier: the next
  // aircraft's lines, the one after's list of lines, and the third's own header.
  StepPrefetch* n1 = next_;
  if (!n1 || n1 == this || allLines() < kFetchFrom) return;
  fetchRuns(n1->ranges_.data(), n1->ranges_.size());
  StepPrefetch* n2 = n1->next_;
  if (!n2 || n2 == this) return;
  const std::uintptr_t* list = n2->ranges_.data();
  const std::size_t n = n2->ranges_.size();
  for (std::size_t i = 0; i < n; i += kLine / sizeof(std::uintptr_t)) fetch(list + i);
  if (n > 0) fetch(list + n - 1);
  StepPrefetch* n3 = n2->next_;
  if (n3 && n3 != this) fetch(n3);
}

}  // namespace kit
