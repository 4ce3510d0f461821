#pragma once
// Replaces the global allocation functions with counting ones. Include it in exactly one source
// file of a test program of its own: the replacement holds for the whole program.
// GCC cannot see that the replaced operator new is malloc underneath.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {
inline std::atomic<long long> gAllocations{0};

/// Allocations made while `fn` runs.
template <class Fn>
long long allocationsDuring(Fn&& fn) {
  const long long before = gAllocations.load();
  fn();
  return gAllocations.load() - before;
}
}  // namespace testsupport

void* operator new(std::size_t n) {
  ++testsupport::gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  ++testsupport::gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++testsupport::gAllocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  ++testsupport::gAllocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
