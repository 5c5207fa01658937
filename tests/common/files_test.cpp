/*
 * Tests for the file helpers: atomic writes, private folder creation, bounded reads, naming and
 * cleanup of temporary files, a folder handle that works relative to an opened folder, and moving
 * damaged files aside. Every test writes into test::work_dir(), and several count its entries, so
 * each test expects that folder to start empty. The helpers slurp, mode_of and names_in read
 * results back through the standard library and stat, so the checks do not rely on the code under
 * test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/strict_json.h"

#include "common/files.h"
#include "support/test_env.h"

namespace kw {
namespace {

// A missing or unreadable file gives an empty string, because the iterator on a failed stream is
// already at its end.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Masks to the permission bits, including setuid, setgid and sticky, so results compare directly
// with octal modes such as 0600; if stat fails, the zeroed struct yields 0.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// Writing twice shows that a replace keeps mode 0600 and drops its temporary file, not only a
// first create.
TEST(AtomicWrite, ReplacesContentWithPrivateModeAndLeavesNoTemporaryFile) {
  fs::path target = test::work_dir() / "record.json";
  ASSERT_TRUE(write_file_atomic(target, "old").ok());
  ASSERT_TRUE(write_file_atomic(target, "new content").ok());
  EXPECT_EQ(slurp(target), "new content");
  EXPECT_EQ(mode_of(target), 0600u);
  // Exactly one entry means no temporary file from either write was left beside the target.
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(test::work_dir())) ++entries;
  EXPECT_EQ(entries, 1);
}

// A folder in the target's place and a missing parent folder must both fail rather than create or
// replace anything.
TEST(AtomicWrite, FailsIntoAFolderOrMissingParent) {
  fs::create_directory(test::work_dir() / "dir.json");
  EXPECT_FALSE(write_file_atomic(test::work_dir() / "dir.json", "x").ok());
  EXPECT_FALSE(write_file_atomic(test::work_dir() / "missing" / "x.json", "x").ok());
}

// A child process rewrites the file over and over and is killed at a random moment; the file
// must always hold one whole version.
TEST(AtomicWrite, KilledWriterLeavesOldOrNewFile) {
  fs::path target = test::work_dir() / "state.json";
  // The two contents differ in length, so a torn file shows up as a size other than 200000 or
  // 300000 bytes.
  const std::string a(200000, 'a');
  const std::string b(300000, 'b');
  ASSERT_TRUE(write_file_atomic(target, a).ok());
  // A fixed seed gives the same kill delays on every run, so a failing round can be reproduced.
  std::mt19937 rng(42);
  for (int round = 0; round < 40; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child alternates b and a forever and ends only by the SIGKILL below, so it never returns
    // into the test framework.
    if (pid == 0) {
      for (int i = 0;; ++i) {
        (void)write_file_atomic(target, (i % 2) ? a : b);
      }
    }
    ::usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    ::kill(pid, SIGKILL);
    // SIGKILL lets no handler run, as in a crash; waitpid reaps the child so the file is read only
    // once the writer is gone.
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string got = slurp(target);
    ASSERT_TRUE(got == a || got == b) << "round " << round << ": torn file of " << got.size()
                                      << " bytes";
  }
}

// Building a/b/c from nothing checks that both the top and the deepest level get 0700; a second
// call on existing folders succeeds, and a regular file in the path's place fails.
TEST(PrivateDirs, CreatesEveryMissingLevelWithMode0700) {
  fs::path deep = test::work_dir() / "a" / "b" / "c";
  ASSERT_TRUE(create_dirs_private(deep).ok());
  EXPECT_EQ(mode_of(test::work_dir() / "a"), 0700u);
  EXPECT_EQ(mode_of(deep), 0700u);
  EXPECT_TRUE(create_dirs_private(deep).ok());
  // The temporary stream creates an empty file and closes it at the end of the statement.
  std::ofstream(test::work_dir() / "file");
  EXPECT_FALSE(create_dirs_private(test::work_dir() / "file").ok());
}

TEST(ReadFile, RefusesFoldersFifosAndOversizedFiles) {
  fs::path dir = test::work_dir() / "d";
  fs::create_directory(dir);
  EXPECT_FALSE(read_file(dir).ok());
  fs::path fifo = test::work_dir() / "pipe.json";
  // Opening a FIFO for reading normally waits for a writer, so this test would hang if read_file
  // opened it that way.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto r = read_file(fifo);  // must not block
  EXPECT_FALSE(r.ok());
  // The size bound is inclusive: a 1000-byte file fails with a bound of 999 and reads with a bound
  // of 1000.
  ASSERT_TRUE(write_file_atomic(test::work_dir() / "big", std::string(1000, 'x')).ok());
  EXPECT_FALSE(read_file(test::work_dir() / "big", 999).ok());
  auto ok = read_file(test::work_dir() / "big", 1000);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 1000u);
  EXPECT_FALSE(read_file(test::work_dir() / "absent").ok());
}


// Lists only the folder's direct entries, in a set so that comparisons ignore directory order.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Every name the file system allows for a target gives a temporary name it allows too, cut on
// a character boundary, and recognised as a temporary file afterwards.
TEST(AtomicWrite, TemporaryNamesFitEveryTargetName) {
  const std::string e_acute = "\xC3\xA9";  // two bytes
  struct Case {
    const char* name;
    std::string target;
  };
  // Temporary names take the form "." + target + ".tmp-" + 16 hex digits, so a 233-byte target
  // gives 1 + 233 + 5 + 16 = 255 bytes, the limit; longer targets must be shortened. In the last
  // case the two-byte letter sits at bytes 233 and 234, so a plain cut after 233 bytes would split
  // it.
  const std::vector<Case> cases = {
      {"short", "profile.enc"},
      {"233 bytes, the longest kept whole", std::string(233, 'a')},
      {"234 bytes", std::string(230, 'b') + ".enc"},
      {"250-byte id", std::string(250, 'c') + ".enc"},
      {"255 bytes, the limit", std::string(251, 'd') + ".enc"},
      {"cut inside a two-byte letter", std::string(232, 'e') + e_acute + std::string(17, 'e')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixed 16-digit hex suffix makes the expected name reproducible.
    const std::string tmp = temp_file_name(c.target, "0123456789abcdef");
    EXPECT_LE(tmp.size(), 255u);
    EXPECT_TRUE(is_valid_utf8(tmp));
    EXPECT_TRUE(is_temp_file_name(tmp)) << tmp;
    // However the name is cut, the first ten bytes of the target follow the leading dot, so a
    // temporary name still shows which file it belongs to.
    EXPECT_EQ(tmp.substr(0, 1 + std::min<std::size_t>(c.target.size(), 10)),
              "." + c.target.substr(0, 10));
    // Real writes under each name prove that the file system accepts the temporary name and that
    // nothing but the target remains afterwards.
    const fs::path target = test::work_dir() / c.target;
    ASSERT_TRUE(write_file_atomic(target, "v1").ok());
    ASSERT_TRUE(write_file_atomic(target, "v2").ok());
    EXPECT_EQ(slurp(target), "v2");
    EXPECT_EQ(names_in(test::work_dir()), std::set<std::string>{c.target});
    fs::remove(target);
  }
  // Names that are not temporary files.
  for (const char* name : {"record.json", ".x.tmp-0123456789abcde", ".x.tmp-0123456789ABCDEF",
                           "x.tmp-0123456789abcdef", ".x.tmp_0123456789abcdef",
                           ".x.tmp-0123456789abcdeg"}) {
    // Each rejected name breaks one rule: no suffix, a 15-digit suffix, upper-case hex, no leading
    // dot, an underscore for the hyphen, or a non-hex digit.
    EXPECT_FALSE(is_temp_file_name(name)) << name;
  }
}

TEST(AtomicWrite, StaleTemporaryFilesAreRemovedAndNothingElse) {
  const fs::path dir = test::work_dir();
  // The third name comes from temp_file_name for a 254-byte target, so a cut name must also be
  // recognised for cleanup.
  const std::vector<std::string> stale = {".memory.enc.tmp-00000000000000ff",
                                          ".x.tmp-0123456789abcdef",
                                          temp_file_name(std::string(250, 'm') + ".enc",
                                                         "fedcba9876543210")};
  for (const auto& name : stale) ASSERT_TRUE(write_file_atomic(dir / name, "old copy").ok());
  ASSERT_TRUE(write_file_atomic(dir / "keep.enc", "keep").ok());
  // Without the leading dot and a target part this is an ordinary file.
  ASSERT_TRUE(write_file_atomic(dir / "tmp-0123456789abcdef", "keep").ok());
  // Named like temporary files, but not the caller's, or no file a write leaves.
  ASSERT_TRUE(write_file_atomic(dir / ".photos.tmp-0123456789abcdef", "the owner's").ok());
  // A FIFO, a symbolic link, a folder and a file in a subfolder all match the pattern, but the
  // test expects only regular files directly in dir to be removed.
  ASSERT_EQ(::mkfifo((dir / ".fifo.tmp-0123456789abcdef").c_str(), 0600), 0);
  fs::create_symlink(dir / "keep.enc", dir / ".link.tmp-0123456789abcdef");
  fs::create_directories(dir / ".folder.tmp-0123456789abcdef");
  fs::create_directories(dir / "sub");
  ASSERT_TRUE(write_file_atomic(dir / "sub" / ".y.tmp-0123456789abcdef", "below").ok());

  // The predicate decides which temporary files belong to the caller; here every name except those
  // starting with ".photos." does, so that one is left for its owner.
  const auto ours = [](std::string_view name) { return !name.starts_with(".photos."); };
  // The return value counts the files removed, here exactly the three stale ones.
  EXPECT_EQ(remove_stale_temp_files(dir, ours), stale.size());
  EXPECT_EQ(names_in(dir),
            (std::set<std::string>{"keep.enc", "tmp-0123456789abcdef",
                                   ".photos.tmp-0123456789abcdef", ".fifo.tmp-0123456789abcdef",
                                   ".link.tmp-0123456789abcdef", ".folder.tmp-0123456789abcdef",
                                   "sub"}));
  EXPECT_EQ(slurp(dir / "keep.enc"), "keep");
  EXPECT_TRUE(fs::exists(dir / "sub" / ".y.tmp-0123456789abcdef"));
  // A missing folder is not an error; nothing is removed and the count is 0.
  EXPECT_EQ(remove_stale_temp_files(dir / "absent", ours), 0u);
}

// What a temporary file's name tells of its target, whole or cut.
TEST(AtomicWrite, ATemporaryNameTellsItsTarget) {
  // told is the target name recovered from the temporary name, and maybe_cut says whether it may
  // be only a prefix. Recovered names of 229 bytes are known to be whole, those of 230 bytes or
  // more may be cut, and the 255-byte target comes back as its first 233 bytes.
  const struct {
    std::string target;
    std::string told;
    bool maybe_cut;
  } cases[] = {
      {"profile.enc", "profile.enc", false},
      {std::string(229, 'a'), std::string(229, 'a'), false},
      {std::string(230, 'a'), std::string(230, 'a'), true},
      {std::string(251, 'd') + ".enc", std::string(233, 'd'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.size());
    const std::string temp = temp_file_name(c.target, "0123456789abcdef");
    const auto told = temp_file_target(temp);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->name, c.told);
    EXPECT_EQ(told->maybe_cut, c.maybe_cut);
  }
  // A plain name, or one whose suffix is a digit short, yields no target.
  EXPECT_FALSE(temp_file_target("profile.enc").has_value());
  EXPECT_FALSE(temp_file_target(".x.tmp-0123456789abcde").has_value());
}

TEST(FolderHandle, ALinkInTheFoldersPlaceIsRefusedAndLinkedEntriesAreNotFollowed) {
  const fs::path target = test::work_dir() / "target";
  fs::create_directories(target);
  ASSERT_TRUE(write_file_atomic(target / "item.json", "inside").ok());
  const fs::path link = test::work_dir() / "linked";
  fs::create_directory_symlink(target, link);

  // With follow_link false, a link in the folder's own place is refused with kLinkNotFollowed;
  // with true, the folder it leads to is opened.
  auto refused = Folder::open(link, /*follow_link=*/false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), Folder::kLinkNotFollowed);
  auto followed = Folder::open(link, /*follow_link=*/true);
  ASSERT_TRUE(followed.ok()) << followed.error();
  EXPECT_EQ(*followed->read("item.json", 100), "inside");

  auto folder = Folder::open(target, /*follow_link=*/false);
  ASSERT_TRUE(folder.ok());
  // Inside an opened folder, read refuses an entry that is a link even though its target is
  // readable, while names and has still see it.
  fs::create_symlink(target / "item.json", target / "alias.json");
  EXPECT_FALSE(folder->read("alias.json", 100).ok());
  // The 6-byte content is over a bound of 5, so the read fails.
  EXPECT_FALSE(folder->read("item.json", 5).ok()) << "over the size bound";
  auto names = folder->names();
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(std::set<std::string>(names->begin(), names->end()),
            (std::set<std::string>{"item.json", "alias.json"}));
  EXPECT_TRUE(folder->has("alias.json"));
  ASSERT_TRUE(folder->remove("alias.json").ok());
  EXPECT_TRUE(fs::exists(target / "item.json")) << "removing a link leaves what it names";
  // The link is gone after the first remove, so a second remove of the same name fails.
  EXPECT_FALSE(folder->remove("alias.json").ok());
}

TEST(FolderHandle, RenamingToAFreeNameNeverReplacesAnything) {
  const fs::path dir = test::work_dir();
  auto folder = Folder::open(dir, false);
  ASSERT_TRUE(folder.ok());
  // Candidates are q, q-2, q-3 and so on, with n starting at 1.
  auto name_for = [](unsigned n) { return n == 1 ? std::string("q") : "q-" + std::to_string(n); };
  ASSERT_TRUE(write_file_atomic(dir / "q", "earliest").ok());
  fs::create_directories(dir / "q-2");  // a folder takes a name too
  for (const char* content : {"first", "second"}) {
    ASSERT_TRUE(write_file_atomic(dir / "bad", content).ok());
    // The first unused candidate is taken: q is a file and q-2 a folder, so the first move lands
    // on q-3 and the second on q-4.
    auto moved = folder->rename_to_free_name("bad", name_for);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(slurp(dir / *moved), content);
  }
  EXPECT_EQ(slurp(dir / "q"), "earliest");
  EXPECT_EQ(slurp(dir / "q-3"), "first");
  EXPECT_EQ(slurp(dir / "q-4"), "second");

  ASSERT_TRUE(write_file_atomic(dir / "bad", "third").ok());
  // A limit of 4 stops after q-4, and q to q-4 are all taken, so the call fails and bad stays in
  // place.
  auto full = folder->rename_to_free_name("bad", name_for, 4);
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error(), "No free name");
  EXPECT_EQ(slurp(dir / "bad"), "third");
}

// A move into another folder never replaces what holds the name there (a file, a folder, a
// link that leads nowhere); a folder is made only under a free name, and removed only empty.
TEST(FolderHandle, MovesBetweenFoldersAndFoldersMadeOrRemovedNeverTouchAnotherEntry) {
  const fs::path dir = test::work_dir();
  auto top = Folder::open(dir, false);
  ASSERT_TRUE(top.ok());
  // make_folder returns a handle to the new folder, which is created with mode 0700.
  auto made = top->make_folder("made");
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(mode_of(dir / "made"), 0700u);
  ASSERT_TRUE(write_file_atomic(dir / "made" / "held", "kept").ok());
  fs::create_directory(dir / "made" / "taken-folder");
  fs::create_symlink(dir / "nowhere", dir / "made" / "taken-link");
  for (const char* taken : {"held", "taken-folder", "taken-link"}) {
    SCOPED_TRACE(taken);
    ASSERT_TRUE(write_file_atomic(dir / "moving", "moving").ok());
    // A file, a folder or a dangling link under the destination name all make the move fail with
    // EEXIST and leave the source in place.
    const Status s = top->move_to("moving", *made, taken);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), os_error_text(EEXIST));
    EXPECT_EQ(slurp(dir / "moving"), "moving");
  }
  EXPECT_EQ(slurp(dir / "made" / "held"), "kept");
  EXPECT_TRUE(fs::is_symlink(dir / "made" / "taken-link"));
  ASSERT_TRUE(top->move_to("moving", *made, "free").ok());
  EXPECT_EQ(slurp(dir / "made" / "free"), "moving");
  EXPECT_FALSE(fs::exists(dir / "moving"));

  fs::create_symlink(dir / "nowhere", dir / "dangling");
  for (const char* taken : {"made", "dangling"}) {
    // An existing folder and a dangling link both count as taken, and the check on "nowhere" shows
    // that the link was not followed to create its target.
    auto again = top->make_folder(taken);
    ASSERT_FALSE(again.ok()) << taken;
    EXPECT_EQ(again.error(), os_error_text(EEXIST));
  }
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  // A folder that still holds entries is not removed.
  EXPECT_FALSE(top->remove_folder("made").ok());
  EXPECT_EQ(names_in(dir / "made"), (std::set<std::string>{"free", "held", "taken-folder",
                                                           "taken-link"}));
  for (const char* name : {"free", "held", "taken-link"}) ASSERT_TRUE(made->remove(name).ok());
  ASSERT_TRUE(made->remove_folder("taken-folder").ok());
  ASSERT_TRUE(top->remove_folder("made").ok());
  EXPECT_FALSE(fs::exists(dir / "made"));
}

TEST(MoveAside, DamagedFilesGoAsidePrivatelyAndNeverOverAnEarlierOne) {
  const fs::path file = test::work_dir() / "profile.enc";
  std::vector<fs::path> moved;
  for (const char* content : {"damaged once", "damaged twice"}) {
    // The source is readable by group and others, so the test shows the moved copy is narrowed to
    // 0600.
    ASSERT_TRUE(write_file_atomic(file, content, fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read | fs::perms::others_read)
                    .ok());
    auto aside = move_aside_damaged(file);
    ASSERT_TRUE(aside.ok()) << aside.error();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(slurp(*aside), content);
    EXPECT_EQ(mode_of(*aside), 0600u);
    // The aside name starts with the file name and ".damaged-"; it differs between the two calls,
    // so the second never replaces the first.
    EXPECT_EQ(aside->filename().string().rfind("profile.enc.damaged-", 0), 0u) << *aside;
    moved.push_back(*aside);
  }
  EXPECT_NE(moved[0], moved[1]);
  EXPECT_EQ(slurp(moved[0]), "damaged once");

  // A folder in a file's place goes aside whole.
  fs::create_directories(file / "inner");
  // A folder in the file's place moves aside with its contents; once nothing is there, the call
  // fails.
  auto aside = move_aside_damaged(file);
  ASSERT_TRUE(aside.ok()) << aside.error();
  EXPECT_TRUE(fs::is_directory(*aside / "inner"));
  EXPECT_FALSE(move_aside_damaged(file).ok()) << "nothing there";
}

}  // namespace
}  // namespace kw
