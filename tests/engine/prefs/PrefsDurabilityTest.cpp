// Writers in child processes, killed without warning: every write they reported as done is there.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/log/Log.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using engine::Prefs;
using Durability = prefs_test::TempDataDir;

std::string intKey(int writer, int i) { return "w" + std::to_string(writer) + ".i" + std::to_string(i); }
std::string textKey(int writer, int i) { return "w" + std::to_string(writer) + ".s" + std::to_string(i); }

/// Child: writes numbered values from `first` on and reports each number once it is committed.
/// `pauseUs` between writes lets two writers take turns (a busy lock is waited for, not fair).
[[noreturn]] void writeForever(const std::filesystem::path& dir, int writer, int first, int reportFd, int pauseUs) {
  engine::Log::setEcho(false);
  Prefs::setDataDir(dir);
  for (int i = first;; ++i) {
    bool ok = Prefs::setInt(intKey(writer, i), i * 7) && Prefs::setString(textKey(writer, i), std::to_string(i)) &&
              Prefs::setInt("w" + std::to_string(writer) + ".last", i);
    if (!ok) {
      for (const auto& l : engine::Log::lines()) fprintf(stderr, "writer %d: %s\n", writer, l.text.c_str());
      _exit(3);
    }
    if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    if (pauseUs > 0) usleep(static_cast<useconds_t>(pauseUs));
  }
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
  int lastReported = -1;
};

Child startWriter(const std::filesystem::path& dir, int writer, int first, int pauseUs = 0) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  Prefs::close();  // a connection must never cross a fork
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    writeForever(dir, writer, first, fds[1], pauseUs);
  }
  close(fds[1]);
  return {pid, fds[0], first - 1};
}

/// Reads reports for about `ms` milliseconds.
void collect(Child& c, int ms) {
  pollfd p{c.fd, POLLIN, 0};
  for (int waited = 0; waited < ms;) {
    int r = poll(&p, 1, 1);
    ++waited;
    if (r <= 0) continue;
    int v;
    while (read(c.fd, &v, sizeof v) == static_cast<ssize_t>(sizeof v)) {
      c.lastReported = v;
      if (poll(&p, 1, 0) <= 0) break;
    }
  }
}

void killAndDrain(Child& c) {
  kill(c.pid, SIGKILL);
  int status = 0;
  waitpid(c.pid, &status, 0);
  int v;
  while (read(c.fd, &v, sizeof v) == static_cast<ssize_t>(sizeof v)) c.lastReported = v;
  close(c.fd);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
}

void expectAllReported(int writer, int upTo) {
  for (int i = 0; i <= upTo; ++i) {
    ASSERT_EQ(Prefs::getInt(intKey(writer, i), -1), i * 7) << "writer " << writer << " lost write " << i;
    ASSERT_EQ(Prefs::getString(textKey(writer, i)), std::to_string(i)) << "writer " << writer << " lost write " << i;
  }
}

TEST_F(Durability, EveryReportedWriteSurvivesTwentyKills) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> pause(2, 60);  // ms before the kill
  int next = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child c = startWriter(dir, 0, next);
    ASSERT_GT(c.pid, 0);
    collect(c, pause(random));
    killAndDrain(c);
    Prefs::close();
    ASSERT_TRUE(Prefs::open()) << "the store does not open after a kill";
    expectAllReported(0, c.lastReported);
    // The last write may have been committed without being reported; never a half of it.
    int last = Prefs::getInt("w0.last", -1);
    EXPECT_GE(last, c.lastReported);
    next = (last > c.lastReported ? last : c.lastReported) + 1;
  }
  EXPECT_GT(next, 20) << "the writers hardly wrote anything";
}

TEST_F(Durability, TwoWritersAndAReaderAtOnceCorruptNothing) {
  Child a = startWriter(dir, 1, 0, 500);
  Child b = startWriter(dir, 2, 0, 500);
  ASSERT_GT(a.pid, 0);
  ASSERT_GT(b.pid, 0);
  int reads = 0;
  for (int i = 0; i < 1000 && (a.lastReported < 20 || b.lastReported < 20); ++i) {
    collect(a, 2);
    collect(b, 2);
    if (Prefs::getInt("w1.last", -1) >= 0) ++reads;
  }
  killAndDrain(a);
  killAndDrain(b);
  Prefs::close();
  expectAllReported(1, a.lastReported);
  expectAllReported(2, b.lastReported);
  EXPECT_GT(a.lastReported, 0);
  EXPECT_GT(b.lastReported, 0);
  EXPECT_GT(reads, 0);
}

}  // namespace
