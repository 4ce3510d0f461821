/*
 * Checks the command-line parser in two stages: the constructor sorts arguments into positionals,
 * valued options and flags, and the typed getters then convert a value and check its range. Both
 * stages report failure through ok().
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::CommandLine;

TEST(CommandLine, OptionsFlagsAndErrors) {
  CommandLine ok({"inspect", "--frames", "10", "--seconds=2.5", "--json", "file"}, {"frames", "seconds"}, {"json"});
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.positional(), (std::vector<std::string>{"inspect", "file"}));
  EXPECT_EQ(*ok.integer("frames", 0, 100), 10);
  EXPECT_DOUBLE_EQ(*ok.number("seconds", 0, 10), 2.5);
  EXPECT_TRUE(ok.has("json"));

  struct Row {
    std::vector<std::string> args;
    const char* message;
  } rows[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--frames"}, "option --frames needs a value"},
      {{"--frames", ""}, "option --frames needs a value"},
      {{"--frames="}, "option --frames needs a value"},
      {{"--json=1"}, "unknown option --json"},
  };
  for (const Row& r : rows) {
    CommandLine cl(r.args, {"frames"}, {"json"});
    EXPECT_FALSE(cl.ok());
    EXPECT_EQ(cl.error(), r.message);
  }
  // The constructor is told only option names, not types, so "abc" can fail only once integer() is
  // asked for it; that is why ok() is checked after the call.
  for (const char* bad : {"abc", "1e999", "nan", "-5", ""}) {
    CommandLine cl({"--frames", bad}, {"frames"}, {});
    EXPECT_FALSE(cl.integer("frames", 0, 100).has_value()) << bad;
    EXPECT_FALSE(cl.ok()) << bad;
  }
}
