/*
 * Drives whole frames of given lengths through an Engine and checks how its clock adds up game
 * time, real time and fixed steps.
 */
#include <gtest/gtest.h>

#include "engine/scene/Engine.h"

using namespace engine;

TEST(Clock, GameTimeScalesWhileRealTimeDoesNot) {
  Engine engine;
  Clock& c = engine.clock();
  for (int i = 0; i < 50; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(c.gameTime, 1.0, 1e-6);
  EXPECT_EQ(c.fixedStepCount, 50);
  EXPECT_NEAR(c.fixedTime, 1.0, 1e-5);
  // At half speed, 50 frames add 1 s of real time but 0.5 s of game time, hence 25 more fixed
  // steps.
  Time::setTimeScale(0.5f);
  for (int i = 0; i < 50; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(c.gameTime, 1.5, 1e-6);
  EXPECT_NEAR(c.realTime, 2.0, 1e-6);
  EXPECT_EQ(c.fixedStepCount, 75);
  EXPECT_EQ(Time::frameCount(), 100);
  Time::setTimeScale(-3.0f);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Time::setTimeScale(std::nanf(""));
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST(Clock, LongFramesAreCappedAndBadLengthsIgnored) {
  Engine engine;
  engine.runFrame(5.0f);
  EXPECT_NEAR(engine.clock().gameTime, engine.clock().maximumDeltaTime, 1e-6);
  EXPECT_EQ(engine.clock().fixedStepCount, 16);
  // Neither length may move the clock, so the game time stays at the one capped frame.
  engine.runFrame(-1.0f);
  engine.runFrame(INFINITY);
  EXPECT_NEAR(engine.clock().gameTime, engine.clock().maximumDeltaTime, 1e-6);
}
