/*
 * Provides the fixture that points the static preference store at a folder named after the process
 * and the running test.
 */
#pragma once
// A fresh data folder per test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/prefs/Prefs.h"

namespace prefs_test {

class TempDataDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = std::string("airborne-prefs-") + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    engine::Prefs::setDataDir(dir);
  }
  void TearDown() override {
    // The store is reset before its folder goes, so no open connection is left on deleted files.
    engine::Prefs::reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

}  // namespace prefs_test
