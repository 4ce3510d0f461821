// `airborne prefs` on a fresh data folder, as a player or a tester would use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "app/Commands.h"
#include "engine/prefs/Prefs.h"

namespace {

// Gives each test a store of its own, named after the process and the test, so tests can run side
// by side and never touch the player's store. Commands run in-process through runMain, which means
// that the static state of engine::Prefs is shared with the test body and has to be reset.
class PrefsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("airborne-prefs-cmd-" + std::to_string(getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left. The folder is not created
    // again, so the first command meets a path that does not exist.
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    // Also covers a test that an ASSERT ends between setDataDir and its own reset; it runs before
    // the folder with the database is deleted.
    engine::Prefs::reset();
    std::filesystem::remove_all(dir);
  }
  struct Result {
    int status;
    std::string out, err;
  };
  // prefs({"get", "coins"}) runs `prefs get coins --data-dir <dir>`. The folder goes last, so the
  // words under test keep their places right after the command name.
  Result prefs(std::vector<std::string> words) {
    app::Args args{"prefs"};
    args.insert(args.end(), words.begin(), words.end());
    args.push_back("--data-dir");
    args.push_back(dir.string());
    std::ostringstream out, err;
    int status = app::runMain(args, out, err);
    return {status, out.str(), err.str()};
  }
  std::filesystem::path dir;
};

TEST_F(PrefsCommand, ListGetSetAndResetOnAFreshFolder) {
  // Listing a store that does not exist yet is no error: it shows 0 keys and ends with 0.
  Result empty = prefs({"list"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "# " + (dir / "prefs.sqlite").string() + ": 0 keys\n");

  // Types: the game's own keys keep theirs; others follow the value.
  EXPECT_EQ(prefs({"set", "coins", "500"}).out, "coins = 500 (int)\n");
  EXPECT_EQ(prefs({"set", "GameMode", "Strom"}).out, "GameMode = \"Strom\" (text)\n");
  // The value looks like a whole number, but LevelStar is a key with a type of its own, text, and
  // that wins over the look of the value.
  EXPECT_EQ(prefs({"set", "LevelStar", "1"}).out, "LevelStar = \"1\" (text)\n");
  EXPECT_EQ(prefs({"set", "volume", "0.25"}).out, "volume = 0.25 (float)\n");
  EXPECT_EQ(prefs({"set", "note", "hello world"}).out, "note = \"hello world\" (text)\n");
  // Without --text this unknown key would become an int, as 12 is a whole number.
  EXPECT_EQ(prefs({"set", "count", "12", "--text"}).out, "count = \"12\" (text)\n");

  Result coins = prefs({"get", "coins"});
  EXPECT_EQ(coins.status, 0);
  EXPECT_EQ(coins.out, "500\n");
  Result absent = prefs({"get", "Car3"});
  // Exit code 1 tells a script that the key is absent, apart from 2 for bad usage.
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.err, "airborne prefs: \"Car3\" is not stored; the game reads it as 0 or \"\"\n");

  Result all = prefs({"list"});
  // The keys come in byte order, capitals before small letters, and not in the order they were
  // set.
  EXPECT_EQ(all.out, "# " + (dir / "prefs.sqlite").string() +
                         ": 6 keys\nGameMode = \"Strom\" (text)\nLevelStar = \"1\" (text)\ncoins = 500 (int)\n"
                         "count = \"12\" (text)\nnote = \"hello world\" (text)\nvolume = 0.25 (float)\n");
  // The game sees what the command wrote.
  engine::Prefs::setDataDir(dir);
  EXPECT_EQ(engine::Prefs::getInt("coins"), 500);
  // This reset leaves the stored keys alone: the command below still finds all 6 to delete.
  engine::Prefs::reset();

  Result reset = prefs({"reset"});
  EXPECT_EQ(reset.status, 0);
  EXPECT_EQ(reset.out, "deleted 6 keys from " + (dir / "prefs.sqlite").string() + "\n");
  EXPECT_EQ(prefs({"list"}).out, "# " + (dir / "prefs.sqlite").string() + ": 0 keys\n");
}

TEST_F(PrefsCommand, OddKeysAndValuesAreStoredAsTypedAndShownSafely) {
  // The quote and the semicolon in the key must reach the store as plain data, not as SQL. In the
  // output only the double quote of the value gets a backslash.
  EXPECT_EQ(prefs({"set", "it's; DROP TABLE prefs;--", "v'\"al"}).out,
            "it's; DROP TABLE prefs;-- = \"v'\\\"al\" (text)\n");
  EXPECT_EQ(prefs({"set", "Höhe ✈", "Wolke 🛩"}).out, "Höhe ✈ = \"Wolke 🛩\" (text)\n");
  // A key with a line break is shown quoted and escaped, so that each entry stays on one line of
  // the list.
  EXPECT_EQ(prefs({"set", "two\nlines", "1"}).out, "\"two\\nlines\" = 1 (int)\n");
  // The lowest 32-bit value, which must not be taken for an overflow.
  EXPECT_EQ(prefs({"set", "coins", "-2147483648"}).out, "coins = -2147483648 (int)\n");
  EXPECT_EQ(prefs({"set", "tiny", "1e-50"}).out, "tiny = 0 (float)\n");  // too small for a float: 0
  // Bytes that are not UTF-8, stored by another program, are shown replaced.
  engine::Prefs::setDataDir(dir);
  ASSERT_TRUE(engine::Prefs::setString("raw", "\xff\xfe"));
  engine::Prefs::reset();
  Result raw = prefs({"get", "raw"});
  EXPECT_EQ(raw.status, 0) << raw.err;
  // Each of the two bytes is replaced on its own by U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(raw.out, "\"\xEF\xBF\xBD\xEF\xBF\xBD\"\n");
  Result all = prefs({"list"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_NE(all.out.find("raw = \"\xEF\xBF\xBD\xEF\xBF\xBD\" (text)\n"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("it's; DROP TABLE prefs;-- = "), std::string::npos) << all.out;
}

TEST_F(PrefsCommand, BadUsageExitsTwoWithAReason) {
  struct Row {
    std::vector<std::string> words;
    const char* reason;
  };
  // "coins" has a fixed type, so 99999999999, above the limit of 2147483647, is simply refused;
  // the free key "big" is offered --float or --text instead. 1e39 is beyond the float limit of
  // about 3.4e38. The fixture appends a valid --data-dir to the last row too, and the empty one
  // before it must still be refused.
  const Row rows[] = {
      {{}, "say what to do: list, get, set or reset"},
      {{"show"}, "unknown action \"show\""},
      {{"get"}, "get takes a KEY after it"},
      {{"set", "coins"}, "set takes a KEY and a VALUE after it"},
      {{"list", "extra"}, "list takes no word after it"},
      {{"set", "coins", "lots"}, "\"coins\" holds a 32-bit whole number; \"lots\" is not one"},
      {{"set", "coins", "99999999999"}, "\"coins\" holds a 32-bit whole number; \"99999999999\" is not one"},
      {{"set", "v", "nan", "--float"}, "\"v\" holds a number; \"nan\" is not a finite decimal number"},
      {{"set", "v", "1", "--int", "--text"}, "give one of --int, --float and --text"},
      {{"get", "coins", "--int"}, "--int, --float and --text go with set"},
      {{"list", "--verbose"}, "unknown option --verbose"},
      {{"set", "", "x"}, "a key cannot be empty"},
      {{"get", ""}, "a key cannot be empty"},
      {{"set", "big", "99999999999"},
       "\"99999999999\" is a whole number beyond 32 bits; give --float or --text to keep it so"},
      {{"set", "v", "0x10", "--float"}, "\"v\" holds a number; \"0x10\" is not a finite decimal number"},
      {{"set", "v", " 1.5", "--float"}, "\"v\" holds a number; \" 1.5\" is not a finite decimal number"},
      {{"set", "v", "1e39", "--float"}, "\"v\" holds a number; \"1e39\" is not a finite decimal number"},
      {{"set", "big", "1e39"}, "\"1e39\" is a number beyond what a float holds; give --text to keep it as a text"},
      // An unset shell variable must not fall back on the player's own store.
      {{"reset", "--data-dir", ""}, "option --data-dir needs a value"},
  };
  for (const Row& r : rows) {
    Result res = prefs(r.words);
    EXPECT_EQ(res.status, 2) << r.reason;
    // Only the first line of stderr is compared, so usage help may follow it. Without a line break
    // substr takes the whole text.
    EXPECT_EQ(res.err.substr(0, res.err.find('\n')), std::string("airborne prefs: ") + r.reason);
  }
  EXPECT_EQ(prefs({"get", "coins"}).status, 1);  // nothing was written by the bad commands
}

}  // namespace
