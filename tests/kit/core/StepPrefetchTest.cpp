// Fetching ahead in a fleet: the lines an aircraft holds, the step order it learns, and the links
// that must not outlive an aircraft that left.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/SceneFiles.h"
#include "engine/scene/Engine.h"
#include "kit/core/StepPrefetch.h"
#include "tests/kit/core/KitFixture.h"

using kit::GAircraft;
using kit::StepPrefetch;

namespace {

struct alignas(64) Buffer {
  unsigned char bytes[64 * 200];
};

TEST(StepPrefetch, HoldsEachLineOfItsRangesOnce) {
  struct Range {
    std::size_t at, bytes;
  };
  struct Case {
    const char* what;
    std::vector<Range> ranges;
    std::size_t lines;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"an empty range", {{10, 0}}, 0},
      {"one byte", {{5, 1}}, 1},
      {"one whole line", {{0, 64}}, 1},
      {"one byte past a line", {{0, 65}}, 2},
      {"two bytes across a boundary", {{63, 2}}, 2},
      {"overlapping ranges", {{0, 100}, {50, 150}}, 4},
      {"adjacent ranges", {{0, 64}, {64, 64}}, 2},
      {"the same range twice", {{128, 10}, {128, 10}}, 1},
      {"ranges apart, added out of order", {{640, 1}, {0, 1}}, 2},
      {"a gap of two lines is fetched with them", {{0, 1}, {192, 1}}, 4},
      {"more lines than one run holds", {{0, 100 * 64}}, 100},
      {"runs that meet after merging", {{0, 64 * 64}, {64 * 64, 64 * 70}}, 134},
  };
  auto buffer = std::make_unique<Buffer>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepPrefetch p;
    const std::size_t before = StepPrefetch::allLines();
    for (const Range& r : c.ranges) p.add(buffer->bytes + r.at, r.bytes);
    p.seal();
    EXPECT_EQ(p.lines(), c.lines);
    EXPECT_EQ(StepPrefetch::allLines(), before + c.lines);
    for (const Range& r : c.ranges)
      if (r.bytes > 0) {
        EXPECT_TRUE(p.holds(buffer->bytes + r.at));
        EXPECT_TRUE(p.holds(buffer->bytes + r.at + r.bytes - 1));
      }
    EXPECT_FALSE(p.holds(buffer->bytes + sizeof buffer->bytes - 1));
    p.clear();
    EXPECT_EQ(p.lines(), 0u);
    EXPECT_EQ(StepPrefetch::allLines(), before);
  }
  StepPrefetch none;
  none.add(nullptr, 100);
  none.seal();
  EXPECT_EQ(none.lines(), 0u);
}

TEST(StepPrefetch, FrameLinesAreDistinctLinesAndFew) {
  auto buffer = std::make_unique<Buffer>();
  StepPrefetch p;
  p.addFrameLine(nullptr);
  EXPECT_EQ(p.frameLines(), 0);
  p.addFrameLine(buffer->bytes + 3);
  p.addFrameLine(buffer->bytes + 60);  // the same line
  EXPECT_EQ(p.frameLines(), 1);
  for (int i = 1; i < 2 * StepPrefetch::kFrameLines; ++i) p.addFrameLine(buffer->bytes + 64 * i);
  EXPECT_EQ(p.frameLines(), StepPrefetch::kFrameLines);
  p.clear();
  EXPECT_EQ(p.frameLines(), 0);
}

TEST(StepPrefetch, FollowsTheStepOrderAndForgetsWhoLeft) {
  // Enough lines between them that the fetches run (a fleet past the cache).
  std::vector<unsigned char> memory(StepPrefetch::kFetchFrom * 64);
  auto make = [&] {
    auto p = std::make_unique<StepPrefetch>();
    p->add(memory.data(), memory.size());
    p->seal();
    return p;
  };
  auto a = make(), b = make(), c = make(), d = make();
  for (StepPrefetch* p : {a.get(), b.get(), c.get(), d.get()}) p->addFrameLine(memory.data());
  // A step, then a frame, as a scene runs them.
  auto round = [](std::initializer_list<StepPrefetch*> order) {
    for (StepPrefetch* p : order) p->stepping();
    for (StepPrefetch* p : order) p->framing();
  };
  round({a.get(), b.get(), c.get(), d.get()});
  round({a.get(), b.get(), c.get(), d.get()});
  EXPECT_EQ(a->next(), b.get());
  EXPECT_EQ(b->next(), c.get());
  EXPECT_EQ(c->next(), d.get());
  EXPECT_EQ(d->next(), a.get());

  round({a.get(), c.get(), b.get(), d.get()});  // a new order replaces the old links
  EXPECT_EQ(a->next(), c.get());
  EXPECT_EQ(c->next(), b.get());
  EXPECT_EQ(b->next(), d.get());
  EXPECT_EQ(d->next(), a.get());

  c.reset();  // in the middle: whoever led to it leads nowhere until the next round
  EXPECT_EQ(a->next(), nullptr);
  round({a.get(), b.get(), d.get()});
  round({a.get(), b.get(), d.get()});
  EXPECT_EQ(a->next(), b.get());
  EXPECT_EQ(b->next(), d.get());
  EXPECT_EQ(d->next(), a.get());

  d.reset();  // the last one stepped: the next step links from nothing
  round({a.get(), b.get()});
  EXPECT_EQ(a->next(), b.get());
  EXPECT_EQ(b->next(), nullptr);
  round({a.get(), b.get()});
  EXPECT_EQ(b->next(), a.get());

  StepPrefetch copy = *a;  // a copy is a new aircraft of its own
  EXPECT_EQ(copy.next(), nullptr);
  EXPECT_EQ(copy.lines(), 0u);
  a->stepping();
  a->stepping();  // stepping twice in a row links nothing to itself
  EXPECT_EQ(b->next(), a.get());
}

struct StepLines : ::testing::Test, kittest::AircraftFixture {};

TEST_F(StepLines, AnAircraftHoldsWhatItsStepReadsAfterEachStart) {
  engine::Node* wing = add("Wing_surface_", nullptr, {0, 0, 0}, {4, 0.1f, 1});
  engine::Node* hinge = add("Flap_pivot_axis1:cailerons_axis1min:-10_axis1max:10_", nullptr, {0, 0, -1});
  add("FlapPanel_surface_", hinge, {}, {2, 0.05f, 0.5f});
  restart();
  auto heldParts = [&] {
    const StepPrefetch& p = aircraft->stepPrefetch;
    EXPECT_TRUE(p.holds(aircraft));
    EXPECT_TRUE(p.holds(reinterpret_cast<const unsigned char*>(aircraft) + sizeof(GAircraft) - 1));
    EXPECT_TRUE(p.holds(&root->transform()));
    ASSERT_GT(aircraft->labeled_surfaces_count, 0);
    for (int i = 0; i < aircraft->labeled_surfaces_count; ++i) {
      const kit::LabeledSurfaceDesc& d = aircraft->labeled_surfaces[static_cast<std::size_t>(i)];
      SCOPED_TRACE(d.gameObject->name());
      EXPECT_TRUE(p.holds(&d.lastPosition));
      EXPECT_TRUE(p.holds(&d.surfaceDebug));
      EXPECT_TRUE(p.holds(&d.gameObject->transform()));
      for (const engine::Node* up = d.gameObject->parent(); up; up = up->parent()) EXPECT_TRUE(p.holds(&up->transform()));
    }
    for (int i = 0; i < aircraft->labeled_surfacepivots_count; ++i) {
      const kit::LabeledSurfacePivotDesc& d = aircraft->labeled_surfacepivots[static_cast<std::size_t>(i)];
      EXPECT_TRUE(p.holds(&d.rotationPivotAxis));
      EXPECT_TRUE(p.holds(&d.id));
      EXPECT_TRUE(p.holds(&d.gameObject->transform()));
    }
  };
  EXPECT_EQ(aircraft->labeled_surfaces_count, 2);
  heldParts();
  // The body's state in the world, for the step and for the frame.
  const engine::Rigidbody::StateMemory m = body->stateMemory();
  ASSERT_TRUE(m.record && m.bodyLink && m.velocity && m.angularVelocity);
  EXPECT_TRUE(aircraft->stepPrefetch.holds(m.record));
  EXPECT_TRUE(aircraft->stepPrefetch.holds(m.velocity));
  EXPECT_TRUE(aircraft->stepPrefetch.holds(m.angularVelocity));
  EXPECT_GE(aircraft->stepPrefetch.frameLines(), 4);
  const std::size_t before = aircraft->stepPrefetch.lines();

  // Parts added later are held after the next start, and the old list is not kept beside it.
  engine::Node* tail = add("Tail_pivot_axis1:celevator_axis1min:-10_axis1max:10_", nullptr, {0, 0, -4});
  add("TailPanel_surface_", tail, {}, {2, 0.05f, 0.5f});
  add("Fin_surface_", nullptr, {0, 1, -4}, {0.1f, 1, 1});
  restart();
  EXPECT_EQ(aircraft->labeled_surfaces_count, 4);
  EXPECT_EQ(aircraft->labeled_surfacepivots_count, 2);
  heldParts();
  EXPECT_GT(aircraft->stepPrefetch.lines(), before);
  const std::size_t all = StepPrefetch::allLines();
  restart();
  EXPECT_EQ(StepPrefetch::allLines(), all);
  (void)wing;
}

TEST(StepLinesFleet, AFleetLinksInTheOrderItStepsAndOutlivesAircraftThatLeave) {
  engine::Log::setEcho(false);
  engine::Engine e;
  e.clock().fixedDeltaTime = 0.02f;
  GAircraft::resetStatics();
  const auto file = std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/aircraft/Glider.json";
  std::vector<engine::Node*> nodes;
  std::vector<GAircraft*> fleet;
  // Enough gliders that their lines pass the fetching threshold.
  const int count = static_cast<int>(StepPrefetch::kFetchFrom / 100) + 4;
  for (int i = 0; i < count; ++i) {
    std::string error;
    engine::Node* n = engine::SceneFiles::instantiate(file, error, nullptr, &e.scene());
    ASSERT_TRUE(n) << error;
    nodes.push_back(n);
    fleet.push_back(n->getComponentInChildren<GAircraft>());
    ASSERT_TRUE(fleet.back());
  }
  e.runFrame(0.0f);
  for (std::size_t i = 0; i < fleet.size(); ++i)
    fleet[i]->placeAt(engine::Vector3{30.0f * static_cast<float>(i), 500.0f, 0.0f}, engine::Vector3{}, true, 25.0f);
  ASSERT_GE(StepPrefetch::allLines(), StepPrefetch::kFetchFrom);
  for (int step = 0; step < 3; ++step) e.runFrame(0.02f);
  // Each aircraft leads to the one stepped after it: every aircraft is someone's next once.
  std::vector<int> led(fleet.size(), 0);
  for (const GAircraft* a : fleet) {
    const StepPrefetch* n = a->stepPrefetch.next();
    ASSERT_TRUE(n);
    for (std::size_t j = 0; j < fleet.size(); ++j)
      if (&fleet[j]->stepPrefetch == n) ++led[j];
  }
  for (std::size_t j = 0; j < fleet.size(); ++j) EXPECT_EQ(led[j], 1) << j;

  // The first, a middle one and the last leave between steps; the rest fly on.
  for (std::size_t k : {fleet.size() - 1, fleet.size() / 2, std::size_t{0}}) {
    e.scene().destroy(nodes[k]);
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(k));
    fleet.erase(fleet.begin() + static_cast<std::ptrdiff_t>(k));
    for (int step = 0; step < 3; ++step) e.runFrame(0.02f);
  }
  for (const GAircraft* a : fleet) {
    EXPECT_TRUE(a->stepPrefetch.next());
    EXPECT_LT(a->rigidbody()->velocity().magnitude(), 60.0f);
  }
  GAircraft::resetStatics();
}

}  // namespace
