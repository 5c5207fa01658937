#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "ui/app_shell/remove_me_screen.h"
#include "vault/activity_log.h"
#include "vault/export_delete.h"
#include "vault/memory_store.h"
#include "vault/stores_fixture.h"
#include "support/test_env.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::StoreFixture;

Memory make_memory(std::string id, MemoryKind kind, std::string updated_at) {
  Memory m;
  m.id = std::move(id);
  m.kind = kind;
  m.title = "T " + m.id;
  m.content = json::object();
  m.created_at = "2024-05-01T09:30:00+00:00";
  m.updated_at = std::move(updated_at);
  m.tags = {};
  m.source = "manual";
  return m;
}

// Sets TZ for one scope.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTz() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

class ExportDeleteTest : public StoreFixture {
 protected:
  std::size_t activity_size() {
    auto log = load_activity();
    return log.ok() ? log->size() : 0;
  }
  std::vector<std::string> remaining_files() {
    auto files = list_memory_files();
    std::sort(files.begin(), files.end());
    return files;
  }
};

// 2024-01-31T20:30:00Z
const TimePoint kExportTime{std::chrono::seconds(1706733000)};

TEST_F(ExportDeleteTest, ExportWritesEveryMemoryNewestFirstAsPrettyJsonNamedInLocalTime) {
  ScopedTz tz("<+0545>-05:45");
  Memory older = make_memory("m_old", MemoryKind::Evidence, "2024-01-01T00:00:00+00:00");
  older.content = json::parse(R"({"z":[],"a":{}})");
  older.tags = {"x", "y"};
  Memory newer = make_memory("m_new", MemoryKind::Snapshot, "2024-02-01T00:00:00+00:00");
  newer.content = "plain";
  ASSERT_TRUE(save_memory(older).ok());
  ASSERT_TRUE(save_memory(newer).ok());
  const std::size_t entries = activity_size();

  auto path = export_memories(kExportTime);
  ASSERT_TRUE(path.ok()) << path.error();
  // Without a download folder the backup lands in the home folder, never in the data folder.
  EXPECT_EQ(*path, test::home_dir() / "keepwell_export_20240201_021500.json");
  EXPECT_EQ(file_bytes(*path),
            "[\n"
            "  {\n"
            "    \"id\": \"m_new\",\n"
            "    \"kind\": \"snapshot\",\n"
            "    \"title\": \"T m_new\",\n"
            "    \"content\": \"plain\",\n"
            "    \"created_at\": \"2024-05-01T09:30:00+00:00\",\n"
            "    \"updated_at\": \"2024-02-01T00:00:00+00:00\",\n"
            "    \"tags\": [],\n"
            "    \"source\": \"manual\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"m_old\",\n"
            "    \"kind\": \"evidence\",\n"
            "    \"title\": \"T m_old\",\n"
            "    \"content\": {\n"
            "      \"a\": {},\n"
            "      \"z\": []\n"
            "    },\n"
            "    \"created_at\": \"2024-05-01T09:30:00+00:00\",\n"
            "    \"updated_at\": \"2024-01-01T00:00:00+00:00\",\n"
            "    \"tags\": [\n"
            "      \"x\",\n"
            "      \"y\"\n"
            "    ],\n"
            "    \"source\": \"manual\"\n"
            "  }\n"
            "]");
  struct stat st {};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(activity_size(), entries) << "an export records nothing";
}

TEST_F(ExportDeleteTest, ExportOfAnEmptyVaultIsAnEmptyListAndALockedVaultWritesNothing) {
  ScopedTz tz("UTC0");
  auto path = export_memories(kExportTime);
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path->filename(), "keepwell_export_20240131_203000.json");
  EXPECT_EQ(file_bytes(*path), "[]");
  fs::remove(*path);

  lock();
  auto locked = export_memories(kExportTime);
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error(), "Vault is locked \xE2\x80\x94 unlock first");
  EXPECT_FALSE(fs::exists(*path));

  // A home that is not a folder leaves the backup nowhere to go: the write fails.
  unlock();
  const fs::path not_a_folder = test::temp_root() / "plain-file";
  std::ofstream(not_a_folder) << "x";
  ::setenv("HOME", not_a_folder.c_str(), 1);
  auto blocked = export_memories(kExportTime);
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().rfind("Write error: ", 0), 0u) << blocked.error();
  EXPECT_EQ(file_bytes(not_a_folder), "x");
}

TEST_F(ExportDeleteTest, BackupsGoToTheDownloadFolderAndNeverReplaceOneAnother) {
  ScopedTz tz("UTC0");
  ASSERT_TRUE(save_memory(make_memory("m1", MemoryKind::Evidence, "2024-01-01T00:00:00+00:00")).ok());
  const fs::path home = test::home_dir();
  const std::string name = "keepwell_export_20240131_203000.json";
  // The user-dirs file names the download folder; where that folder is missing, ~/Downloads
  // serves, and without either the home folder.
  const struct {
    const char* what;
    bool named_folder_exists;
    bool downloads_exists;
    fs::path expected;
  } cases[] = {
      {"named download folder", true, true, home / "Fetched files"},
      {"named folder missing", false, true, home / "Downloads"},
      {"no download folder", false, false, home},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The home folder also holds the data folder: only what the cases make is cleared.
    fs::remove_all(home / "Fetched files");
    fs::remove_all(home / "Downloads");
    for (const char* n : {"", "-2", "-3", "-4"}) {
      fs::remove(home / ("keepwell_export_20240131_203000" + std::string(n) + ".json"));
    }
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n";
    if (c.named_folder_exists) fs::create_directories(home / "Fetched files");
    if (c.downloads_exists) fs::create_directories(home / "Downloads");
    // A file of the owner's already has the first name.
    std::ofstream(c.expected / name) << "mine";

    // Three exports within the same second.
    std::vector<fs::path> written;
    for (int i = 0; i < 3; ++i) {
      auto path = export_memories(kExportTime);
      ASSERT_TRUE(path.ok()) << path.error();
      written.push_back(*path);
    }
    EXPECT_EQ(written, (std::vector<fs::path>{c.expected / "keepwell_export_20240131_203000-2.json",
                                              c.expected / "keepwell_export_20240131_203000-3.json",
                                              c.expected / "keepwell_export_20240131_203000-4.json"}));
    EXPECT_EQ(file_bytes(c.expected / name), "mine");
    for (const auto& p : written) {
      EXPECT_NE(file_bytes(p).find("\"id\": \"m1\""), std::string::npos) << p;
      struct stat st {};
      ASSERT_EQ(::stat(p.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
    }
    EXPECT_FALSE(fs::exists(data() / name));
  }
}

TEST_F(ExportDeleteTest, DeleteByKindRemovesOnlyThatKindAndRecordsARemoval) {
  ASSERT_TRUE(save_memory(make_memory("e1", MemoryKind::Evidence, "2024-01-02")).ok());
  ASSERT_TRUE(save_memory(make_memory("e2", MemoryKind::Evidence, "2024-01-01")).ok());
  ASSERT_TRUE(save_memory(make_memory("s1", MemoryKind::Snapshot, "2024-01-03")).ok());
  const std::size_t entries = activity_size();

  // Out-of-range rows do nothing at all.
  for (int index : {-1, 6}) {
    records_.clear();
    ui::on_delete_kind(ui::AppShell(), index);
    EXPECT_TRUE(records_.empty());
  }
  // No memory of the kind: nothing removed, no entry, logged with 0.
  records_.clear();
  ui::on_delete_kind(ui::AppShell(), 3);
  EXPECT_EQ(remaining_files(), (std::vector<std::string>{"e1.enc", "e2.enc", "s1.enc"}));
  EXPECT_EQ(activity_size(), entries);
  auto infos = records_at(log::Level::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].target, "keepwell::ui::app_shell::remove_me_screen");
  EXPECT_EQ(infos[0].message, "Deleted 0 aspiration memories");

  records_.clear();
  ui::on_delete_kind(ui::AppShell(), 1);
  EXPECT_EQ(remaining_files(), std::vector<std::string>{"s1.enc"});
  auto log = load_activity();
  ASSERT_TRUE(log.ok());
  EXPECT_EQ(log->size(), entries + 1);
  EXPECT_EQ(log->back().action, ActivityAction::MemoryDeleted);
  EXPECT_EQ(log->back().detail, "Bulk deleted 2 evidence memories");
  infos = records_at(log::Level::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Deleted 2 evidence memories");

  // While locked nothing is listed, so nothing is removed.
  lock();
  records_.clear();
  ui::on_delete_kind(ui::AppShell(), 4);
  EXPECT_EQ(remaining_files(), std::vector<std::string>{"s1.enc"});
  infos = records_at(log::Level::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Deleted 0 snapshot memories");
}

// An entry under a memory file's name that the listing cannot read as a file is no memory:
// both bulk deletions pass over it and remove every memory file around it.
TEST_F(ExportDeleteTest, BulkDeletionsPassOverWhatIsNoMemoryFile) {
  // Delete all: fifty memories and a folder named like a memory file, wherever the folder
  // comes in the folder's order.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(save_memory(make_memory("mem_" + std::to_string(i), MemoryKind::Reflection,
                                        "2024")).ok());
  }
  fs::create_directories(data() / "memories" / "mem_zz.enc" / "inner");
  ASSERT_EQ(::mkfifo((data() / "memories" / "pipe.enc").c_str(), 0600), 0);
  ASSERT_EQ(list_memories().size(), 50u);
  const std::size_t entries = activity_size();

  records_.clear();
  ui::on_delete_all_memories(ui::AppShell());
  EXPECT_EQ(remaining_files(), (std::vector<std::string>{"mem_zz.enc", "pipe.enc"}));
  EXPECT_TRUE(fs::exists(data() / "memories" / "mem_zz.enc" / "inner"));
  EXPECT_TRUE(list_memories().empty());
  auto log = load_activity();
  ASSERT_TRUE(log.ok());
  ASSERT_EQ(log->size(), entries + 1);
  EXPECT_EQ(log->back().detail, "Deleted all 50 memories");
  auto infos = records_at(log::Level::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Deleted all 50 memories");
  for (const auto& r : records_at(log::Level::Warn)) {
    EXPECT_NE(r.target, ui::kRemoveMeLogTarget) << r.message;
  }

  // Delete by kind: a memory sealed with an id whose file name is taken by a folder. It is
  // listed under its own file's name and goes by that file; the folder is no memory and stays.
  fs::remove_all(data() / "memories");
  fs::create_directories(data() / "memories");
  ASSERT_TRUE(save_memory(make_memory("first", MemoryKind::Evidence, "2024-03-01")).ok());
  seal("memories/holder.enc",
       R"({"id":"blocked","kind":"evidence","title":"T","content":null,"created_at":"c",)"
       R"("updated_at":"2024-02-01","tags":[],"source":"s"})");
  fs::create_directories(data() / "memories" / "blocked.enc" / "inner");
  ASSERT_TRUE(save_memory(make_memory("second", MemoryKind::Evidence, "2024-02-02")).ok());
  ASSERT_TRUE(save_memory(make_memory("last", MemoryKind::Evidence, "2024-01-01")).ok());
  ASSERT_TRUE(save_memory(make_memory("kept", MemoryKind::Snapshot, "2024-01-01")).ok());
  ASSERT_EQ(count_memories_by_kind().at("evidence"), 4u);

  records_.clear();
  ui::on_delete_kind(ui::AppShell(), 1);
  EXPECT_EQ(remaining_files(), (std::vector<std::string>{"blocked.enc", "kept.enc"}));
  EXPECT_TRUE(fs::exists(data() / "memories" / "blocked.enc" / "inner"));
  EXPECT_EQ(count_memories_by_kind().count("evidence"), 0u) << "no listed evidence memory stays";
  log = load_activity();
  ASSERT_TRUE(log.ok());
  EXPECT_EQ(log->back().detail, "Bulk deleted 4 evidence memories");
  infos = records_at(log::Level::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Deleted 4 evidence memories");
}

// Delete All removes the memories the listing holds: while the vault is locked that is none.
TEST_F(ExportDeleteTest, DeleteAllRemovesNothingWhileLockedAndCountsWhatWent) {
  for (const char* id : {"a", "b", "c", "d"}) {
    ASSERT_TRUE(save_memory(make_memory(id, MemoryKind::Reflection, "2024")).ok());
  }
  const std::size_t entries = activity_size();

  lock();
  records_.clear();
  ui::on_delete_all_memories(ui::AppShell());
  EXPECT_EQ(remaining_files(), (std::vector<std::string>{"a.enc", "b.enc", "c.enc", "d.enc"}));
  auto infos = records_at(log::Level::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Deleted all 0 memories");
  unlock();
  EXPECT_EQ(activity_size(), entries);

  // Unlocked, every memory goes and the entry counts them.
  records_.clear();
  ui::on_delete_all_memories(ui::AppShell());
  EXPECT_TRUE(list_memory_files().empty());
  auto log = load_activity();
  ASSERT_TRUE(log.ok());
  ASSERT_EQ(log->size(), entries + 1);
  EXPECT_EQ(log->back().detail, "Deleted all 4 memories");

  // Nothing to delete: no entry, logged with 0.
  records_.clear();
  ui::on_delete_all_memories(ui::AppShell());
  EXPECT_EQ(activity_size(), entries + 1);
  infos = records_at(log::Level::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Deleted all 0 memories");
}

// Old copies of memories that interrupted writes left behind go with every bulk deletion,
// whether it removes anything or not.
TEST_F(ExportDeleteTest, BulkDeletionsLeaveNoTemporaryCopyBehind) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"delete all", [] { EXPECT_EQ(delete_all_memory_files().failed, 0u); }},
      {"delete all while locked",
       [this] {
         lock();
         EXPECT_EQ(delete_all_memory_files().failed, 0u);
         unlock();
       }},
      {"delete by kind", [] { EXPECT_EQ(delete_memories_of_kind(MemoryKind::Evidence).failed, 0u); }},
      {"delete a kind that has no memories",
       [] { EXPECT_EQ(delete_memories_of_kind(MemoryKind::Connection).failed, 0u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(save_memory(make_memory("kept", MemoryKind::Evidence, "2024")).ok());
    const std::string copy = file_bytes(data() / "memories" / "kept.enc");
    const std::vector<fs::path> stale = {
        data() / "memories" / temp_file_name("kept.enc", "00000000000000aa"),
        data() / temp_file_name("activity.enc", "00000000000000bb")};
    for (const auto& p : stale) ASSERT_TRUE(write_file_atomic(p, copy).ok());
    c.run();
    for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(data() / "vault.json"));
  }
}

// One memory is deleted only while its file holds the bytes it was shown from: the digest a
// load gives is that of the bytes the save wrote, and any other bytes in the file keep it.
TEST_F(ExportDeleteTest, DeletingOneMemoryTakesOnlyTheBytesItWasShownFromAndNamesWhatWentWrong) {
  MemoryDigest written{};
  ASSERT_TRUE(save_memory(make_memory("one", MemoryKind::Evidence, "2024"), &written).ok());
  MemoryDigest read{};
  ASSERT_TRUE(load_memory("one", &read).ok());
  EXPECT_EQ(read, written);
  const fs::path file = data() / "memories" / "one.enc";
  const std::string shown_bytes = file_bytes(file);

  // A save since (sealed afresh), another memory's file renamed into the name, bytes that are
  // no memory: none of them is what was shown. Without a digest nothing was shown.
  ASSERT_TRUE(save_memory(make_memory("other", MemoryKind::Snapshot, "2024")).ok());
  const struct {
    const char* what;
    std::function<void()> change;
    bool shown;
    const char* error;
  } refused[] = {
      {"saved again", [] { ASSERT_TRUE(save_memory(make_memory("one", MemoryKind::Evidence, "2025")).ok()); },
       true, "Memory one changed since it was shown; not deleted"},
      {"another file renamed into its name",
       [&] { fs::rename(data() / "memories" / "other.enc", file); }, true,
       "Memory one changed since it was shown; not deleted"},
      {"plain text", [&] { ASSERT_TRUE(write_file_atomic(file, "my notes").ok()); }, true,
       "Memory one changed since it was shown; not deleted"},
      {"not shown", [] {}, false, "Memory one was not shown; not deleted"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::string now = file_bytes(file);
    bool changed = false;
    Status deleted = delete_memory_file("one", c.shown ? std::optional(written) : std::nullopt, changed);
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error(), c.error);
    EXPECT_TRUE(changed);
    EXPECT_EQ(file_bytes(file), now);
  }

  // The bytes shown, back in place: they go.
  ASSERT_TRUE(write_file_atomic(file, shown_bytes).ok());
  bool changed = true;
  ASSERT_TRUE(delete_memory_file("one", written, changed).ok());
  EXPECT_FALSE(changed);
  EXPECT_FALSE(fs::exists(file));

  Status again = delete_memory_file("one", written, changed);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Memory not found: one");
  EXPECT_FALSE(changed);
  fs::create_directories(data() / "memories" / "dir.enc" / "x");
  Status folder = delete_memory_file("dir", written, changed);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().rfind("Delete error: ", 0), 0u) << folder.error();
  EXPECT_FALSE(changed);
  EXPECT_TRUE(fs::exists(data() / "memories" / "dir.enc" / "x"));
}

}  // namespace
}  // namespace kw::vault
