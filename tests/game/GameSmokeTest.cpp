/*
 * Calls one game function, so this builds only if the game links.
 */
#include <gtest/gtest.h>

#include "game/flow/GameInfo.h"

TEST(Game, LinksIntoTheProgram) { EXPECT_STREQ(game::gameName(), "Airborne"); }
