// Sharing a screenshot, mail and the store page, headless: the files, the message, the links and
// a clear message when the data folder cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log/Log.h"
#include "engine/platform/AdSettings.h"
#include "engine/platform/ShareSheet.h"
#include "engine/platform/SystemLinks.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/services/AdManager.h"
#include "game/services/ShareManager.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// Gives every test a new engine holding one AdManager and one ShareManager, plus its own temporary
// folder. The ad, link, clipboard and preference state is static and outlives a test, so SetUp and
// TearDown reset it around each one.
class ShareManagerTest : public ::testing::Test {
 protected:
  // The store link, mail address and data folder are set before the two components are created,
  // and one frame then runs, so the components already find these values when they come up.
  void SetUp() override {
    AdManager::resetStatics();
    engine::SystemLinks::reset();
    engine::ShareSheet::reset();
    engine::Log::setEcho(false);
    engine::AdSettings s;
    s.rateLinkAndroid = "https://play.example/app";
    s.emailAddress = "makers@airborne.example";
    s.emailSubject = "Hi & bye";
    engine::AdSettings::setCurrent(s);
    // The process id keeps test programs running side by side out of each other's folder, and
    // removing it first clears what an aborted run with the same id left.
    root = fs::temp_directory_path() / ("airborne-share-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    engine::Prefs::setDataDir(root / "data");
    ads = engine.scene().createNode("AdManager")->addComponent<AdManager>();
    share = engine.scene().createNode("Menu")->addComponent<ShareManager>();
    frames(1);
  }
  // The fixture's members are destroyed after TearDown, so these resets run while the engine and
  // its components still exist. The preferences are reset before their folder is deleted.
  void TearDown() override {
    engine::Prefs::reset();
    fs::remove_all(root);
    engine::AdSettings::reset();
    engine::SystemLinks::reset();
    AdManager::resetStatics();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60.0f);
  }
  engine::Engine engine;
  engine::Ref<AdManager> ads;
  engine::Ref<ShareManager> share;
  fs::path root;
};

TEST_F(ShareManagerTest, ASharePutsThePictureInTheDataFolderAndTheMessageOnTheClipboard) {
  // Sharing twice shows that the link is put into a fresh message each time and not added to the
  // previous one.
  for (int i = 0; i < 2; ++i) {
    share->ShareApp();
    frames(2);
  }
  EXPECT_EQ(share->sharesDone(), 2);
  EXPECT_TRUE(fs::file_size(root / "data" / "cache" / "sharedimg.png") > 0);
  EXPECT_TRUE(fs::file_size(root / "data" / "sharedimg.png") > 0);
  // Both shares say the same, with the store link once.
  EXPECT_EQ(engine::ShareSheet::clipboard(),
            "Airborne: If you like our game than kindly support us by sharing.\nhttps://play.example/app");
  EXPECT_NE(share->notice().find("sharedimg.png"), std::string::npos);
  ASSERT_FALSE(engine::SystemLinks::opened().empty());
  EXPECT_EQ(engine::SystemLinks::opened().back().rfind("file://", 0), 0u);  // the folder is shown
}

TEST_F(ShareManagerTest, WithoutAStoreLinkTheMessageEndsWithALineBreak) {
  // With no link the line break after the text stays, and opening the store page gives a notice
  // instead.
  ads->RateLink.clear();
  EXPECT_EQ(share->shareMessage(), share->shareText + "\n");
  share->OpenRateURL();
  EXPECT_EQ(share->notice(), "No store page is set for this build");
}

TEST_F(ShareManagerTest, AShareOnADataFolderThatCannotBeWrittenSaysSo) {
  // A folder cannot be created below a plain file whatever rights the user has, so this also fails
  // when the tests run as root, where a read-only folder would not.
  std::ofstream(root / "file") << "x";
  engine::Prefs::reset();
  engine::Prefs::setDataDir(root / "file" / "data");  // below a plain file: nothing can be made there
  share->ShareApp();
  frames(2);
  EXPECT_EQ(share->sharesDone(), 0);
  EXPECT_EQ(share->notice().rfind("Share failed: ", 0), 0u) << share->notice();
  EXPECT_NE(share->notice().find("file"), std::string::npos) << share->notice();
}

TEST_F(ShareManagerTest, MailAndRateOpenEncodedLinks) {
  share->SendMail();
  share->OpenRateURL();
  ASSERT_EQ(engine::SystemLinks::opened().size(), 2u);
  // The & in the subject must become %26; left bare it would end the subject and start a new mail
  // field.
  EXPECT_EQ(engine::SystemLinks::opened()[0], "mailto:makers@airborne.example?subject=Hi%20%26%20bye&body=");
  EXPECT_EQ(engine::SystemLinks::opened()[1], "https://play.example/app");
}

}  // namespace
