#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "common/files.h"
#include "support/test_env.h"

namespace kw {
namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(AtomicWrite, ReplacesContentWithPrivateModeAndLeavesNoTemporaryFile) {
  fs::path target = test::work_dir() / "record.json";
  ASSERT_TRUE(write_file_atomic(target, "old").ok());
  ASSERT_TRUE(write_file_atomic(target, "new content").ok());
  EXPECT_EQ(slurp(target), "new content");
  EXPECT_EQ(mode_of(target), 0600u);
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(test::work_dir())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicWrite, FailsIntoAFolderOrMissingParent) {
  fs::create_directory(test::work_dir() / "dir.json");
  EXPECT_FALSE(write_file_atomic(test::work_dir() / "dir.json", "x").ok());
  EXPECT_FALSE(write_file_atomic(test::work_dir() / "missing" / "x.json", "x").ok());
}

// A child process rewrites the file over and over and is killed at a random moment; the file
// must always hold one whole version.
TEST(AtomicWrite, KilledWriterLeavesOldOrNewFile) {
  fs::path target = test::work_dir() / "state.json";
  const std::string a(200000, 'a');
  const std::string b(300000, 'b');
  ASSERT_TRUE(write_file_atomic(target, a).ok());
  std::mt19937 rng(42);
  for (int round = 0; round < 40; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) {
        (void)write_file_atomic(target, (i % 2) ? a : b);
      }
    }
    ::usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string got = slurp(target);
    ASSERT_TRUE(got == a || got == b) << "round " << round << ": torn file of " << got.size()
                                      << " bytes";
  }
}

TEST(PrivateDirs, CreatesEveryMissingLevelWithMode0700) {
  fs::path deep = test::work_dir() / "a" / "b" / "c";
  ASSERT_TRUE(create_dirs_private(deep).ok());
  EXPECT_EQ(mode_of(test::work_dir() / "a"), 0700u);
  EXPECT_EQ(mode_of(deep), 0700u);
  EXPECT_TRUE(create_dirs_private(deep).ok());
  std::ofstream(test::work_dir() / "file");
  EXPECT_FALSE(create_dirs_private(test::work_dir() / "file").ok());
}

TEST(ReadFile, RefusesFoldersFifosAndOversizedFiles) {
  fs::path dir = test::work_dir() / "d";
  fs::create_directory(dir);
  EXPECT_FALSE(read_file(dir).ok());
  fs::path fifo = test::work_dir() / "pipe.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto r = read_file(fifo);  // must not block
  EXPECT_FALSE(r.ok());
  ASSERT_TRUE(write_file_atomic(test::work_dir() / "big", std::string(1000, 'x')).ok());
  EXPECT_FALSE(read_file(test::work_dir() / "big", 999).ok());
  auto ok = read_file(test::work_dir() / "big", 1000);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 1000u);
  EXPECT_FALSE(read_file(test::work_dir() / "absent").ok());
}

}  // namespace
}  // namespace kw
