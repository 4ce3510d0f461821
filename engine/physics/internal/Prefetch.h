#pragma once
// Private to engine/physics: asking for the memory of members a loop comes to a few members
// later. A fleet's bodies, their states, nodes and Bullet objects lie all over the heap; a pass
// over thousands of them otherwise waits for each member's lines in turn, while asked for ahead
// they arrive together. A loop reaches its members through pointers, so it asks in stages: the
// member's own object far ahead, what that object points to nearer, so that the pointer is in
// cache by the time it is read. With a few bodies everything stays cached and the hints cost a
// handful of instructions a member.
#include <cstddef>
#include <type_traits>

namespace engine::physics_detail {

/// Below this many members a pass's memory stays cached from one step to the next: no hints.
constexpr std::size_t kPrefetchFrom = 64;

/// Whether a pass over `members` members asks for memory ahead.
inline bool hinted(std::size_t members) { return members >= kPrefetchFrom; }

/// Members ahead of the current one whose innermost lines a loop asks for: far enough to hide
/// a miss behind the work on the members between, near enough that the lines are still cached.
constexpr std::size_t kAhead = 4;

/// Asks for every cache line of the `Bytes` bytes at `p`: one line more than they fill, as they
/// need not start on a line, and a count known when compiling, so the loop unrolls.
template <std::size_t Bytes>
inline void prefetchBytes(const void* p) {
  const char* c = static_cast<const char*>(p);
  for (std::size_t at = 0; at <= Bytes; at += 64) __builtin_prefetch(c + at);
}

template <class T>
inline void prefetchObject(const T* p) {
  if (p) prefetchBytes<sizeof(T)>(p);
}

/// The member `stage` times kAhead ahead of `i` in a list of pointers, or null past its end.
template <class List>
inline auto ahead(const List& list, std::size_t i, std::size_t stage) {
  using Member = std::remove_cvref_t<decltype(list[0])>;
  const std::size_t j = i + stage * kAhead;
  return j < static_cast<std::size_t>(list.size()) ? list[static_cast<int>(j)] : Member{};
}

}  // namespace engine::physics_detail
