/*
 * Checks that the kit links in and reports its name.
 */
#include <gtest/gtest.h>

#include "kit/core/KitInfo.h"

TEST(Kit, LinksIntoTheProgram) { EXPECT_STREQ(kit::kitName(), "Airborne aircraft kit"); }
