// Listing memories from the decrypted cache: after any mix of changes (stores, replacements,
// deletions, renames, files rewritten in place behind the program's back with the same size and
// times, files replaced by links, damaged files) a listing shows exactly what a full read
// shows; only changed files are opened again, and none while nothing changed; the cache goes
// with the session key.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/files.h"
#include "vault/folder_watch.h"
#include "vault/identity.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/stores_fixture.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::StoreFixture;

Memory make_memory(const std::string& id, int version) {
  Memory m;
  m.id = id;
  m.kind = kMemoryKinds[static_cast<std::size_t>(version) % kMemoryKinds.size()];
  m.title = "Title " + id + " v" + std::to_string(version);
  m.content = json{{"description", std::string(static_cast<std::size_t>(version % 7) * 5, 'w')},
                   {"n", version}};
  m.created_at = "2024-05-01T09:30:00+00:00";
  // Few distinct times, so that the folder's order decides between equal ones.
  m.updated_at = "2024-06-0" + std::to_string(1 + version % 4) + "T10:00:00+00:00";
  m.tags = {"t" + std::to_string(version % 3)};
  m.source = "manual";
  return m;
}

// Each listed memory as its stored text, in the listing's order.
std::vector<std::string> texts(const std::vector<Memory>& memories) {
  std::vector<std::string> out;
  for (const Memory& m : memories) out.push_back(memory_to_json(m).value());
  return out;
}

std::vector<std::string> full_read() {
  drop_memory_cache();
  return texts(list_memories());
}

class MemoryCacheTest : public StoreFixture {
 protected:
  static fs::path file_of(const std::string& id) { return data() / memory_file_name(id); }

  // Puts a file's modification time an hour (and a few nanoseconds) back, as a file written
  // long ago has it; the cache trusts only files whose times have settled.
  void age(const fs::path& file) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() -
                    3'600'000'000'000LL - static_cast<long long>(++aged_);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(ns % 1'000'000'000);
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
  }
  void age_all() {
    for (const auto& e : fs::directory_iterator(data() / kMemoriesFolder)) age(e.path());
  }

  // Overwrites a file in place (same inode), as an outside tool would.
  static void rewrite_in_place(const fs::path& file, const std::string& bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good()) << file;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (fs::file_size(file) > bytes.size()) fs::resize_file(file, bytes.size());
  }

  // The envelope of memory `id` (sealed under the test key) made exactly `size` bytes long by
  // the length of its title; empty when no title gives that size.
  std::string sealed_of_size(const std::string& id, int version, std::size_t size) {
    Memory m = make_memory(id, version);
    m.content = json{{"description", "rewritten"}};
    for (std::size_t pad = 0; pad < 400; ++pad) {
      m.title = "R" + std::string(pad, 'x');
      seal("scratch.enc", memory_to_json(m).value());
      const std::string bytes = file_bytes(data() / "scratch.enc");
      if (bytes.size() == size) return bytes;
      if (bytes.size() > size) break;
    }
    return {};
  }

  // Rewrites a file in place with another memory of the same size; with `same_times` its
  // times are put back as they were, so that only the change time (and the folder's watch)
  // can tell.
  void rewrite_same_size(const fs::path& file, const std::string& id, int version,
                         bool same_times) {
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0) << file;
    const std::string bytes = sealed_of_size(id, version, static_cast<std::size_t>(before.st_size));
    if (bytes.empty()) return;
    rewrite_in_place(file, bytes);
    if (!same_times) return;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
  }

  long long aged_ = 0;
};

TEST_F(MemoryCacheTest, ListingAfterRandomChangesEqualsAFullRead) {
  std::mt19937 random(20261214);
  std::vector<std::string> ids;
  int version = 0;
  auto pick = [&]() -> std::string {
    return ids[std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(random)];
  };
  const fs::path outside = data() / "elsewhere";
  fs::create_directories(outside);
  std::vector<fs::path> links;
  for (int i = 0; i < 12; ++i) {
    ids.push_back("mem_" + std::to_string(i));
    ASSERT_TRUE(save_memory(make_memory(ids.back(), ++version)).ok());
  }
  age_all();
  ASSERT_EQ(list_memories().size(), 12u);

  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int changes = std::uniform_int_distribution<int>(1, 3)(random);
    for (int c = 0; c < changes; ++c) {
      const int what = std::uniform_int_distribution<int>(0, 10)(random);
      const std::string id = pick();
      switch (what) {
        case 0: {  // a new memory
          ids.push_back("mem_new_" + std::to_string(round) + "_" + std::to_string(c));
          ASSERT_TRUE(save_memory(make_memory(ids.back(), ++version)).ok());
          break;
        }
        case 1:  // a stored memory replaced by the program (a new file renamed over it)
          ASSERT_TRUE(save_memory(make_memory(id, ++version)).ok());
          break;
        case 2:  // removed
          fs::remove(file_of(id));
          break;
        case 3: {  // another memory's file copied over this one in place, behind our back
          const fs::path from = file_of(pick());
          if (!fs::exists(from) || !fs::exists(file_of(id))) break;
          rewrite_in_place(file_of(id), file_bytes(from));
          break;
        }
        case 4: {  // one byte of the ciphertext damaged in place: same size, no longer opens
          if (!fs::exists(file_of(id))) break;
          std::string bytes = file_bytes(file_of(id));
          const std::size_t at = bytes.find("\"ciphertext\"");
          if (at == std::string::npos) break;  // not an envelope already
          char& ch = bytes[at + 20];
          ch = ch == 'A' ? 'B' : 'A';
          rewrite_in_place(file_of(id), bytes);
          break;
        }
        case 5:  // a file that is not a memory
          ASSERT_TRUE(write_file_atomic(data() / kMemoriesFolder / (id + ".enc"), "not an envelope").ok());
          break;
        case 6: {  // the file restored from elsewhere: a fresh memory sealed under its name
          Memory m = make_memory(id, ++version);
          ASSERT_TRUE(sealed_write(memory_file_name(id), memory_to_json(m).value()).ok());
          break;
        }
        case 7:  // rewritten in place: same size, same times
          if (fs::is_regular_file(fs::symlink_status(file_of(id)))) {
            rewrite_same_size(file_of(id), id, ++version, /*same_times=*/true);
          }
          break;
        case 8: {  // another memory's file renamed over this one
          const std::string from = pick();
          if (from == id || !fs::exists(fs::symlink_status(file_of(from)))) break;
          fs::rename(file_of(from), file_of(id));
          break;
        }
        case 9: {  // replaced by a link to a memory file kept outside the folder
          const fs::path target = outside / (id + "_" + std::to_string(round) + ".enc");
          Memory m = make_memory(id, ++version);
          seal("scratch.enc", memory_to_json(m).value());
          fs::copy_file(data() / "scratch.enc", target, fs::copy_options::overwrite_existing);
          std::error_code ec;
          fs::remove(file_of(id), ec);
          fs::create_symlink(target, file_of(id));
          links.push_back(target);
          break;
        }
        case 10: {  // a linked file rewritten where it lives, outside the watched folder (its
                    // times are all that tell)
          if (links.empty()) break;
          const fs::path target =
              links[std::uniform_int_distribution<std::size_t>(0, links.size() - 1)(random)];
          rewrite_same_size(target, "linked", ++version, /*same_times=*/false);
          break;
        }
      }
      // Most changes look old by the time of the next listing; some are fresh.
      if (what != 7 && what != 10 && fs::exists(file_of(id)) &&
          std::uniform_int_distribution<int>(0, 3)(random) != 0) {
        age(file_of(id));
      }
      if (what == 0 && std::uniform_int_distribution<int>(0, 3)(random) != 0) age(file_of(ids.back()));
    }
    const std::vector<std::string> cached = texts(list_memories());
    EXPECT_EQ(cached, full_read());
  }
}

TEST_F(MemoryCacheTest, OnlyChangedOrFreshFilesAreOpenedAgain) {
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(save_memory(make_memory("m" + std::to_string(i), i)).ok());
  age_all();
  std::size_t opened = memory_files_opened_for_test();
  auto opened_by_listing = [&opened](std::size_t listed) {
    EXPECT_EQ(list_memories().size(), listed);
    const std::size_t now = memory_files_opened_for_test();
    const std::size_t n = now - opened;
    opened = now;
    return n;
  };
  EXPECT_EQ(opened_by_listing(20), 20u);
  EXPECT_EQ(opened_by_listing(20), 0u);

  // One memory replaced and one removed: only the replaced one is opened.
  ASSERT_TRUE(save_memory(make_memory("m3", 100)).ok());
  ASSERT_TRUE(fs::remove(file_of("m5")));
  EXPECT_EQ(opened_by_listing(19), 1u);
  EXPECT_EQ(memory_cache_size_for_test(), 19u);
  // Nothing changed since: nothing is opened, however fresh the last file.
  EXPECT_EQ(opened_by_listing(19), 0u);
  age(file_of("m3"));
  EXPECT_EQ(opened_by_listing(19), 1u);
  EXPECT_EQ(opened_by_listing(19), 0u);

  // A damaged file is opened (and skipped) again only when it changes.
  ASSERT_TRUE(write_file_atomic(file_of("m7"), "damaged").ok());
  EXPECT_EQ(opened_by_listing(18), 1u);
  EXPECT_EQ(opened_by_listing(18), 0u);
  age(file_of("m7"));
  EXPECT_EQ(opened_by_listing(18), 1u);

  // (With any other change in the folder it is opened again.)
  ASSERT_TRUE(fs::remove(file_of("m7")));
  EXPECT_EQ(opened_by_listing(18), 0u);

  // A file reached through a link is looked at on every listing; it is opened again once its
  // times have settled only when it changes.
  ASSERT_TRUE(write_file_atomic(data() / "outside.enc", file_bytes(file_of("m1"))).ok());
  fs::remove(file_of("m1"));
  fs::create_symlink(data() / "outside.enc", file_of("m1"));
  EXPECT_EQ(opened_by_listing(18), 1u);
  EXPECT_EQ(opened_by_listing(18), 1u) << "its times have not settled";
  age(data() / "outside.enc");
  EXPECT_EQ(opened_by_listing(18), 1u);
  EXPECT_EQ(opened_by_listing(18), 0u);

  // With another session key the cache is gone and nothing opens.
  std::uint8_t raw[VaultKey::kSize] = {1, 2, 3};
  ASSERT_TRUE(store_session_key(VaultKey(raw)).ok());
  EXPECT_EQ(memory_cache_size_for_test(), 0u);
  EXPECT_TRUE(list_memories().empty());
}

// The memories folder removed and made again (its new inode may carry the old number): every
// later listing reads the new folder, and a watch that lost its folder watches nothing.
TEST_F(MemoryCacheTest, AFolderMadeAgainUnderTheSameNameIsListedAfresh) {
  const fs::path folder = data() / kMemoriesFolder;
  ASSERT_TRUE(save_memory(make_memory("m1", 1)).ok());
  ASSERT_EQ(list_memories().size(), 1u);
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_TRUE(save_memory(make_memory("m2", 2)).ok());
  EXPECT_EQ(list_memories().size(), 1u);
  ASSERT_TRUE(save_memory(make_memory("m3", 3)).ok());
  EXPECT_EQ(list_memories().size(), 2u);

  FolderWatch watch;
  watch.start(folder);
  ASSERT_TRUE(watch.active());
  fs::remove_all(folder);
  fs::create_directories(folder);
  EXPECT_FALSE(watch.quiet(folder));
  EXPECT_FALSE(watch.active());
  EXPECT_FALSE(watch.quiet(folder));
}

TEST_F(MemoryCacheTest, LockAndDestroyDropTheCache) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(save_memory(make_memory("m" + std::to_string(i), i)).ok());
  (void)list_memories();
  EXPECT_EQ(memory_cache_size_for_test(), 3u);
  lock_vault();
  EXPECT_EQ(memory_cache_size_for_test(), 0u);
  EXPECT_TRUE(list_memories().empty());

  unlock();
  (void)list_memories();
  EXPECT_EQ(memory_cache_size_for_test(), 3u);
  ASSERT_TRUE(destroy_all().ok());
  EXPECT_EQ(memory_cache_size_for_test(), 0u);
}

TEST(WipeMemory, LeavesNoTextBehind) {
  Memory m = make_memory("secret_id", 3);
  m.content = json{{"k", json::array({"inner text", 5, json{{"deep", "deeper text"}}})}};
  wipe_memory(m);
  EXPECT_EQ(memory_to_json(m).value().find("text"), std::string::npos);
  EXPECT_TRUE(m.id.empty() && m.title.empty() && m.tags.empty() && m.source.empty());
}

}  // namespace
}  // namespace kw::vault
