// The inbox folder: where it is, counting, scanning with quarantine, reading items, and the
// accept, accept-all and reject handlers raised through a loaded AppShell.
#include "vault/inbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QMetaObject>
#include <QStringList>
#include <QVariantList>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "common/fault_point.h"
#include "common/time.h"
#include "support/qml_harness.h"
#include "support/test_env.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/inbox_screen.h"
#include "ui/app_shell/memories_screen.h"
#include "ui/app_shell/refresh.h"
#include "vault/activity_log.h"
#include "vault/memory_store.h"
#include "vault/stores_fixture.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;

struct Fault {
  std::string code;
  std::string detail;
};

std::string item_text(const std::string& id, const std::string& published_at,
                      const std::string& source = "Tidemark", const std::string& kind = "evidence",
                      const std::string& title = "") {
  ordered_json j = ordered_json::object();
  j["id"] = id;
  j["source_app"] = source;
  j["title"] = title.empty() ? "Title " + id : title;
  j["kind"] = kind;
  j["content"] = {{"summary", "Passed"}, {"b", 1}, {"a", nullptr}};
  j["tags"] = {"one", "two"};
  j["published_at"] = published_at;
  return j.dump();
}

class InboxTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    names_.emplace();
    previous_refresh_ = ui::set_refresh_hook([this](const ui::AppShell&) { ++refreshes_; });
  }
  void TearDown() override {
    ui::set_refresh_hook(previous_refresh_);
    harness_.reset();
    names_.reset();
    StoreFixture::TearDown();
  }

  // The window, with the three callbacks connected the way the application registers them.
  void open_window() {
    harness_ = std::make_unique<test::QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded()) << harness_->errors().toStdString();
    shell_ = ui::AppShell(harness_->root());
    shell_.on("accept_inbox_item", [this](const QVariantList& a) {
      ui::on_accept_inbox_item(shell_, a.at(0).toString());
    });
    shell_.on("accept_all_inbox", [this](const QVariantList&) { ui::on_accept_all_inbox(shell_); });
    shell_.on("reject_inbox_item", [this](const QVariantList& a) {
      ui::on_reject_inbox_item(shell_, a.at(0).toString());
    });
    select(2, "selected");
  }
  // The cards of the folder's items on the window, as the refresh sets them.
  void show_cards() { ui::refresh_shell_full(shell_); }
  void select(int index, const QString& id) {
    shell_.set_inbox_selected_index(index);
    shell_.set_inbox_selected_id(id);
  }
  bool selection_cleared() {
    return shell_.get_inbox_selected_index() == -1 && shell_.get_inbox_selected_id().isEmpty();
  }
  void raise(const char* callback, const QString& id) {
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), callback, Q_ARG(QString, id)));
  }
  void raise(const char* callback) {
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), callback));
  }

  static fs::path inbox() { return inbox_dir(); }
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static void write_item(const std::string& name, const std::string& bytes) {
    write(inbox() / name, bytes);
  }
  // The names of the inbox folder's entries.
  static std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(inbox())) names.insert(e.path().filename().string());
    return names;
  }
  // The titles of a scan's items, in its order.
  static std::vector<std::string> scanned_titles() {
    std::vector<std::string> titles;
    auto items = scan_inbox();
    EXPECT_TRUE(items.ok()) << items.error();
    if (items.ok()) {
      for (const auto& item : *items) titles.push_back(item->title);
    }
    return titles;
  }

  std::vector<Fault> faults(const std::string& code = "") const {
    std::vector<Fault> out;
    for (const auto& r : records_) {
      if (r.target != "keepwell::decision") continue;
      Fault f;
      for (const auto& field : r.fields) {
        if (field.name == "code") f.code = field.value;
        if (field.name == "detail") f.detail = field.value;
      }
      EXPECT_EQ(r.level, log::Level::Warn);
      EXPECT_EQ(r.message, "Keepwell advisory");
      if (code.empty() || f.code == code) out.push_back(f);
    }
    return out;
  }

  std::vector<std::string> activity() {
    std::vector<std::string> out;
    auto log = load_activity();
    if (!log.ok()) return {"<" + log.error() + ">"};
    for (const auto& e : *log) out.push_back(std::string(action_name(e.action)) + " " + e.detail);
    return out;
  }

  std::optional<test::FailOnWindowNameError> names_;
  std::unique_ptr<test::QmlHarness> harness_;
  ui::AppShell shell_;
  int refreshes_ = 0;
  ui::RefreshHook previous_refresh_;
};

TEST_F(InboxTest, TheFolderFollowsTheEnvironment) {
  const fs::path root = test::temp_root();
  EXPECT_EQ(inbox_dir(), root / "localappdata" / "Lodestar" / "inbox");
  ::unsetenv("LOCALAPPDATA");
  EXPECT_EQ(inbox_dir(), root / "xdg-data" / "Lodestar" / "inbox");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(inbox_dir(), root / "home" / ".local" / "share" / "Lodestar" / "inbox");
  ::unsetenv("HOME");
  EXPECT_EQ(inbox_dir(), root / "home" / ".keepwell" / "Lodestar" / "inbox");
  ::unsetenv("USERPROFILE");
  EXPECT_EQ(inbox_dir(), fs::path("data") / "Lodestar" / "inbox");

  ASSERT_TRUE(ensure_inbox_dir().ok());
  EXPECT_TRUE(fs::is_directory(test::work_dir() / "data" / "Lodestar" / "inbox"));
}

// The count is that of the items a scan would give, the cards' rows: a file that does not parse
// or cannot be read, whatever its name, is not counted, and counting itself moves, reports and
// makes nothing.
TEST_F(InboxTest, CountingTakesTheItemsAScanWouldShowAndTouchesNothing) {
  EXPECT_EQ(count_inbox(), 0u);  // no folder yet: reported
  auto warnings = faults("KW_INBOX_COUNT_WARNING");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].detail.rfind("Inbox directory scan failed at " + inbox().string() + ": ", 0),
            0u)
      << warnings[0].detail;
  EXPECT_FALSE(fs::exists(inbox()));  // counting does not create it

  ASSERT_TRUE(ensure_inbox_dir().ok());
  EXPECT_EQ(count_inbox(), 0u);
  write_item("a.json", item_text("a", "2024"));
  write_item("b.json", item_text("b", "2024"));
  for (const char* name : {"garbage.json", "UPPER.JSON", "noext", ".json", "x.bad-json.fault",
                           "a.json.bak"}) {
    write_item(name, "not even json");
  }
  write_item("latin1.json", "{\"id\":\"caf\xE9\"}");
  write_item("other.json", item_text("someone-else", "2024"));
  fs::create_directory(inbox() / "folder.json");
  ASSERT_EQ(::mkfifo((inbox() / "pipe.json").c_str(), 0600), 0);
  std::ofstream(inbox() / "huge.json").close();
  fs::resize_file(inbox() / "huge.json", kMaxInboxItemBytes + 1);
  const std::set<std::string> before = entries();
  records_.clear();

  EXPECT_EQ(count_inbox(), 2u);
  EXPECT_EQ(entries(), before);
  EXPECT_TRUE(records_.empty());
  auto items = scan_inbox();
  ASSERT_TRUE(items.ok()) << items.error();
  EXPECT_EQ(items->size(), 2u);
  EXPECT_EQ(count_inbox(), items->size());
}

TEST_F(InboxTest, ScanKeepsItemsQuarantinesWhatDoesNotParseAndLeavesWhatCannotBeRead) {
  write_item("later.json", item_text("later", "2024-03-01T00:00:00+00:00"));
  write_item("array.json", R"(["array","Stagelink","Arr","snapshot",null,[],"2024-01-01"])");
  write_item("undated.json", item_text("undated", ""));
  write_item("UPPER.JSON", item_text("upper", "2020"));
  write_item("noext", item_text("noext", "2020"));

  const std::string valid = item_text("v", "2020");
  struct Bad {
    const char* name;
    std::string text;
    const char* cause;  // a part of the reader's message
    std::uintmax_t size = 0;  // when set, the file is made this large (sparse) instead
  };
  const std::vector<Bad> bad = {
      {"missing_tags.json",
       R"({"id":"m","source_app":"s","title":"t","kind":"k","content":1,"published_at":""})",
       "missing field `tags` in struct InboxItem"},
      {"duplicate.json",
       R"({"id":"d","id":"e","source_app":"s","title":"t","kind":"k","content":1,"tags":[],"published_at":""})",
       "duplicate field `id`"},
      {"bom.json", "\xEF\xBB\xBF" + valid, ""},
      {"trailing.json", valid + " x", ""},
      {"null_tags.json",
       R"({"id":"n","source_app":"s","title":"t","kind":"k","content":1,"tags":null,"published_at":""})",
       "struct InboxItem"},
      {"number_tag.json",
       R"({"id":"n","source_app":"s","title":"t","kind":"k","content":1,"tags":[1],"published_at":""})",
       "struct InboxItem"},
      {"number_title.json",
       R"({"id":"n","source_app":"s","title":5,"kind":"k","content":1,"tags":[],"published_at":""})",
       "struct InboxItem"},
      {"short_array.json", R"(["a","b"])", "struct InboxItem with 7 elements"},
      {"deep.json", std::string(200000, '['), ""},
      {"empty.json", "", ""},
      // Over the size bound: never read, set aside like any invalid item.
      {"huge.json", "", "File too large (8388609 bytes, at most 8388608)", kMaxInboxItemBytes + 1},
  };
  for (const auto& b : bad) {
    write_item(b.name, b.text);
    if (b.size > 0) fs::resize_file(inbox() / b.name, b.size);
  }
  // An earlier quarantined file of the same stem is never replaced: the new one takes the next
  // free name.
  write_item("duplicate.bad-json.fault", "an older quarantined file");

  // Unreadable: not UTF-8, a folder, a FIFO (must not block), a link out of the shared folder
  // (never followed, even to a valid item).
  write_item("latin1.json", "{\"id\":\"caf\xE9\"}");
  {
    const fs::path outside = kw::test::work_dir() / "outside.json";
    std::ofstream(outside) << R"({"id":"x","source_app":"s","title":"t","kind":"k","content":1,"tags":[],"published_at":""})";
    fs::create_symlink(outside, inbox() / "link.json");
  }
  fs::create_directory(inbox() / "folder.json");
  ASSERT_EQ(::mkfifo((inbox() / "pipe.json").c_str(), 0600), 0);

  auto items = scan_inbox();
  ASSERT_TRUE(items.ok()) << items.error();
  std::vector<std::string> ids;
  for (const auto& i : *items) ids.push_back(i->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"undated", "array", "later"}));
  EXPECT_TRUE(items->at(1)->content.is_null());

  auto quarantined = faults("KW_INBOX_BAD_JSON");
  ASSERT_EQ(quarantined.size(), bad.size());
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    const fs::path from = inbox() / b.name;
    const std::string stem = fs::path(b.name).stem().string();
    const fs::path to =
        inbox() / (stem + (stem == "duplicate" ? "-2" : "") + ".bad-json.fault");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_TRUE(fs::exists(to));
    bool reported = false;
    for (const auto& f : quarantined) {
      const std::string head = "Bad inbox JSON in " + from.string() + ": ";
      const std::string tail = ". Quarantined at " + to.string() + ".";
      if (f.detail.rfind(head, 0) != 0) continue;
      reported = true;
      EXPECT_TRUE(f.detail.ends_with(tail)) << f.detail;
      EXPECT_NE(f.detail.find(b.cause), std::string::npos) << f.detail;
    }
    EXPECT_TRUE(reported);
  }
  EXPECT_EQ(file_bytes(inbox() / "duplicate.bad-json.fault"), "an older quarantined file");
  EXPECT_NE(file_bytes(inbox() / "duplicate-2.bad-json.fault").find("\"e\""), std::string::npos);
  EXPECT_EQ(fs::file_size(inbox() / "huge.bad-json.fault"), kMaxInboxItemBytes + 1);

  auto unreadable = faults("KW_INBOX_READ_WARNING");
  ASSERT_EQ(unreadable.size(), 4u);
  for (const char* name : {"latin1.json", "folder.json", "pipe.json", "link.json"}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(inbox() / name))) << name;
    bool reported = false;
    for (const auto& f : unreadable) {
      reported |= f.detail.rfind("Inbox read failed at " + (inbox() / name).string() + ": ", 0) == 0;
    }
    EXPECT_TRUE(reported) << name;
  }

  // The next scan no longer sees the quarantined files, and says nothing more of the unreadable
  // ones, which stay as they were.
  records_.clear();
  items = scan_inbox();
  ASSERT_TRUE(items.ok());
  EXPECT_EQ(items->size(), 3u);
  EXPECT_EQ(faults("KW_INBOX_BAD_JSON").size(), 0u);
  EXPECT_EQ(faults("KW_INBOX_READ_WARNING").size(), 0u);
}

// Every page the window shows scans the inbox: an entry the scans leave as it is (it cannot be
// read) is reported by the first scan that finds it, and not again while it stays, touched or
// not. Once it went and came back, or another entry took its name, it is reported again.
TEST_F(InboxTest, AnEntryLeftAsItIsIsReportedOnceWhileItStays) {
  ASSERT_TRUE(ensure_inbox_dir().ok());
  const fs::path outside = test::work_dir() / "outside.json";
  write(outside, item_text("outside", "2024"));
  using Make = std::function<void(const fs::path&)>;
  const Make folder = [](const fs::path& p) { fs::create_directory(p); };
  const struct {
    const char* kind;
    std::string name;
    Make make;
  } cases[] = {
      {"a folder", "folder.json", folder},
      {"a link to an item", "link.json",
       [&outside](const fs::path& p) { fs::create_symlink(outside, p); }},
      {"a FIFO", "pipe.json", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"text that is not UTF-8", "latin1.json",
       [](const fs::path& p) { write(p, "{\"id\":\"caf\xE9\"}"); }},
      {"a folder whose name is not UTF-8", "caf\xE9.json", folder},
      {"a link to nothing", "dangling.json",
       [](const fs::path& p) { fs::create_symlink("nowhere.json", p); }},
  };
  const std::size_t n = std::size(cases);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.kind);
    const fs::path path = inbox() / c.name;
    const auto reported = [this, &path] {
      std::size_t count = 0;
      for (const auto& f : faults("KW_INBOX_READ_WARNING")) {
        EXPECT_EQ(f.detail.rfind("Inbox read failed at " + path.string() + ": ", 0), 0u) << f.detail;
        ++count;
      }
      return count;
    };
    const auto scan = [this] {
      records_.clear();
      EXPECT_TRUE(scanned_titles().empty());
    };
    c.make(path);
    scan();
    EXPECT_EQ(reported(), 1u) << "found";
    EXPECT_EQ(count_inbox(), 0u);
    scan();
    EXPECT_EQ(reported(), 0u) << "while it stays";
    EXPECT_TRUE(fs::exists(fs::symlink_status(path)));

    // Touched (the entry itself, and what a link leads to): its times change, not what it is.
    const timespec touched[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), touched, AT_SYMLINK_NOFOLLOW), 0);
    if (fs::exists(path)) {
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), touched, 0), 0);
    }
    scan();
    EXPECT_EQ(reported(), 0u) << "touched";

    fs::remove(path);
    scan();
    EXPECT_EQ(reported(), 0u) << "gone";
    c.make(path);
    scan();
    EXPECT_EQ(reported(), 1u) << "back";
    scan();
    EXPECT_EQ(reported(), 0u) << "back, while it stays";

    // Another kind of entry under the name, with no scan between.
    fs::remove(path);
    cases[(i + 1) % n].make(path);
    scan();
    EXPECT_EQ(reported(), 1u) << "another entry under the name";
    fs::remove(path);
  }

  // An entry that could not be read, made an item since, is the item at the next scan.
  const fs::path latin1 = inbox() / "latin1.json";
  write(latin1, "{\"id\":\"caf\xE9\"}");
  EXPECT_TRUE(scanned_titles().empty());
  write(latin1, item_text("latin1", "2024", "Tidemark", "evidence", "Readable now"));
  EXPECT_EQ(scanned_titles(), std::vector<std::string>{"Readable now"});
}

// While it lives, this process holds a write lease on the file at `path`, as a file server may:
// an open of it that must not wait (the inbox's never do) fails at once with EWOULDBLOCK. The
// notice each such open sends the holder (SIGIO, which would end the process) is ignored
// meanwhile.
class LeasedFile {
 public:
  explicit LeasedFile(const fs::path& path) : previous_(::signal(SIGIO, SIG_IGN)) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << std::strerror(errno);
    EXPECT_EQ(::fcntl(fd_, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
  }
  LeasedFile(const LeasedFile&) = delete;
  LeasedFile& operator=(const LeasedFile&) = delete;
  ~LeasedFile() {
    if (fd_ >= 0) {
      ::fcntl(fd_, F_SETLEASE, F_UNLCK);
      ::close(fd_);
    }
    ::signal(SIGIO, previous_);
  }

 private:
  sighandler_t previous_;
  int fd_ = -1;
};

// A read that failed for a passing reason (here, a lease held on the file) says nothing of what
// the entry is: it is reported once, and the item shows at the next scan.
TEST_F(InboxTest, AnItemWhoseReadFailedForAPassingReasonShowsAtTheNextScan) {
  write_item("later.json", item_text("later", "2024", "Tidemark", "evidence", "Shown next time"));
  {
    LeasedFile leased(inbox() / "later.json");
    EXPECT_TRUE(scanned_titles().empty());
  }
  auto warnings = faults("KW_INBOX_READ_WARNING");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].detail, "Inbox read failed at " + (inbox() / "later.json").string() +
                                    ": " + os_error_text(EWOULDBLOCK));

  records_.clear();
  EXPECT_EQ(scanned_titles(), std::vector<std::string>{"Shown next time"});
  EXPECT_TRUE(faults().empty());
}

TEST_F(InboxTest, EqualPublicationTimesKeepTheFoldersOrder) {
  const std::vector<std::pair<std::string, std::string>> dated = {
      {"p1", "2024-02"}, {"p2", "2024-02"}, {"p3", "2024-02-01"}, {"p4", "2024-01"},
      {"p5", "2024-02"}, {"p6", ""},        {"p7", "2024-02"}};
  for (const auto& [id, at] : dated) write_item(id + ".json", item_text(id, at));
  std::vector<std::string> enumerated;
  for (const auto& e : fs::directory_iterator(inbox())) enumerated.push_back(e.path().stem().string());

  std::vector<std::string> ties;
  for (const auto& id : enumerated) {
    if (id != "p3" && id != "p4" && id != "p6") ties.push_back(id);
  }
  std::vector<std::string> expected = {"p6", "p4"};
  expected.insert(expected.end(), ties.begin(), ties.end());
  expected.push_back("p3");  // "2024-02" is a prefix of "2024-02-01", so it is smaller

  auto items = scan_inbox();
  ASSERT_TRUE(items.ok());
  std::vector<std::string> ids;
  for (const auto& i : *items) ids.push_back(i->id);
  EXPECT_EQ(ids, expected);
}

// A scan parses only what changed since the last one: an unchanged file is not parsed again,
// and every kind of change (in place with the same size, through another name of the file,
// replaced by rename, removed, turned bad) shows at once.
TEST_F(InboxTest, ScansParseOnlyTheItemFilesThatChanged) {
  auto titles = [] {
    std::map<std::string, std::string> out;
    auto items = scan_inbox();
    EXPECT_TRUE(items.ok()) << items.error();
    if (items.ok()) {
      for (const auto& i : *items) out[i->id] = i->title;
    }
    return out;
  };
  auto parsed_by = [&titles](std::map<std::string, std::string>* seen) {
    const std::size_t before = inbox_items_parsed_for_test();
    *seen = titles();
    return inbox_items_parsed_for_test() - before;
  };
  write_item("a.json", item_text("a", "2024-01", "Tidemark", "evidence", "Title A"));
  write_item("b.json", item_text("b", "2024-02", "Tidemark", "evidence", "Title B"));
  std::map<std::string, std::string> seen;
  EXPECT_EQ(parsed_by(&seen), 2u);
  EXPECT_EQ(parsed_by(&seen), 0u);
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{"a", "Title A"}, {"b", "Title B"}}));

  // Rewritten in place, same size, within the same clock tick as far as the test can tell.
  write_item("a.json", item_text("a", "2024-01", "Tidemark", "evidence", "Title X"));
  EXPECT_EQ(parsed_by(&seen), 1u);
  EXPECT_EQ(seen["a"], "Title X");

  // Written through a second name outside the folder: no event in the folder.
  const fs::path other = inbox().parent_path() / "outside-a.json";
  fs::create_hard_link(inbox() / "a.json", other);
  ASSERT_EQ(parsed_by(&seen), 0u);
  std::ofstream(other, std::ios::binary | std::ios::in | std::ios::out)
      << item_text("a", "2024-01", "Tidemark", "evidence", "Title Y");
  EXPECT_EQ(titles()["a"], "Title Y");
  fs::remove(other);

  // Replaced by a rename over it.
  const fs::path made = inbox().parent_path() / "new-b.json";
  write(made, item_text("b", "2024-02", "Tidemark", "evidence", "Title Z"));
  fs::rename(made, inbox() / "b.json");
  EXPECT_EQ(parsed_by(&seen), 1u);
  EXPECT_EQ(seen["b"], "Title Z");

  // Removed, then turned bad: each leaves the scan.
  fs::remove(inbox() / "a.json");
  EXPECT_EQ(titles(), (std::map<std::string, std::string>{{"b", "Title Z"}}));
  write_item("b.json", "{");
  EXPECT_TRUE(titles().empty());
  EXPECT_EQ(faults("KW_INBOX_BAD_JSON").size(), 1u);
}

TEST(InboxItems, QuarantineNamesDropTheLastExtension) {
  EXPECT_EQ(quarantine_name("in/x.json"), "x.bad-json.fault");
  EXPECT_EQ(quarantine_name("in/a.b.json"), "a.b.bad-json.fault");
  EXPECT_EQ(quarantine_name("in/..json"), "..bad-json.fault");
  EXPECT_EQ(quarantine_name(std::string("in/\xFF\xFE.json")), "inbox-item.bad-json.fault");
  EXPECT_EQ(quarantine_name("in/x.json", 2), "x-2.bad-json.fault");
  EXPECT_EQ(quarantine_name(std::string("in/\xFF.json"), 3), "inbox-item-3.bad-json.fault");
  // The longest file names still fit: the stem is cut between characters.
  EXPECT_EQ(quarantine_name("in/" + std::string(250, 'x') + ".json"),
            std::string(240, 'x') + ".bad-json.fault");
  EXPECT_EQ(quarantine_name("in/" + std::string(250, 'x') + ".json", 12),
            std::string(237, 'x') + "-12.bad-json.fault");
  std::string accents;
  for (int i = 0; i < 125; ++i) accents += "\u00E9";
  EXPECT_EQ(quarantine_name("in/" + accents + ".json"),
            accents.substr(0, 240) + ".bad-json.fault");
  EXPECT_EQ(quarantine_name("in/" + accents + ".json", 12),
            accents.substr(0, 236) + "-12.bad-json.fault");
}

// Names that cannot be decoded all quarantine under "inbox-item": each keeps its own file.
TEST_F(InboxTest, QuarantinesOfOneNameKeepEveryFile) {
  const std::vector<std::string> names = {"\xFF.json", "\xFE.json", "\xFD\xFC.json"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    write_item(names[i], "broken " + std::to_string(i));
  }
  auto items = scan_inbox();
  ASSERT_TRUE(items.ok()) << items.error();
  EXPECT_TRUE(items->empty());
  std::set<std::string> contents;
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(inbox())) {
    files.insert(e.path().filename().string());
    contents.insert(file_bytes(e.path()));
  }
  EXPECT_EQ(files, (std::set<std::string>{"inbox-item.bad-json.fault", "inbox-item-2.bad-json.fault",
                                          "inbox-item-3.bad-json.fault"}));
  EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
  // Each report names the file its item really went to.
  std::set<std::string> reported;
  for (const auto& f : faults("KW_INBOX_BAD_JSON")) {
    const auto at = f.detail.find(". Quarantined at ");
    ASSERT_NE(at, std::string::npos) << f.detail;
    reported.insert(fs::path(f.detail.substr(at + 17, f.detail.size() - at - 18)).filename().string());
  }
  EXPECT_EQ(reported, files);
}

// Accept and reject find an item by its id, in the file "{id}.json": an item whose id cannot name
// a file of the inbox, or names another file than its own, would be a card that neither could
// clear. The scan takes it as an invalid item and quarantines it like one that does not parse,
// so it never reaches the rows; an id of any length is logged cut short.
TEST_F(InboxTest, ItemsWhoseIdDoesNotNameTheirFileAreQuarantinedAsBadItems) {
  open_window();
  struct Bad {
    std::string file;
    std::string id;
    const char* cause;
  };
  std::vector<Bad> bad;
  const std::vector<std::string> bad_ids = {"/etc/passwd", "..",  ".",
                                            "a/b",         "a\\b", "a:b",
                                            std::string("nul\0x", 5), "line\nbreak", ""};
  for (std::size_t i = 0; i < bad_ids.size(); ++i) {
    bad.push_back({"bad" + std::to_string(i) + ".json", bad_ids[i], "not a plain file name"});
  }
  const std::string long_id(300, 'l');
  for (const auto& [file, id] : std::vector<std::pair<std::string, std::string>>{
           {"outer.json", "inner"}, {"long.json", long_id}, {"Case.json", "case"},
           {"twice.json", "twice.json"}, {"spaced.json", "spaced "},
           {std::string(250, 'n') + ".json", "n"}}) {
    bad.push_back({file, id, "does not name its file"});
  }
  std::map<std::string, std::string> bytes;  // file name -> its bytes
  for (std::size_t i = 0; i < bad.size(); ++i) {
    bytes[bad[i].file] = item_text(bad[i].id, "2024-0" + std::to_string(i % 9 + 1));
    write_item(bad[i].file, bytes[bad[i].file]);
  }
  // An earlier quarantined file of the same name stays as it is.
  write_item("bad0.bad-json.fault", "an older quarantined file");
  write_item("good.json", item_text("good", "2024-05"));

  show_cards();
  QStringList rows;
  for (const auto& row : shell_.get("inbox_items").toList()) {
    rows << row.toMap().value("item_id").toString();
  }
  EXPECT_EQ(rows, QStringList{"good"});

  auto quarantined = faults("KW_INBOX_BAD_JSON");
  EXPECT_EQ(quarantined.size(), bad.size());
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.file);
    const fs::path to = inbox() / quarantine_name(b.file, b.file == "bad0.json" ? 2 : 1);
    EXPECT_FALSE(fs::exists(inbox() / b.file));
    EXPECT_EQ(file_bytes(to), bytes[b.file]);
    bool reported = false;
    for (const auto& f : quarantined) {
      if (f.detail.rfind("Bad inbox JSON in " + (inbox() / b.file).string() + ": ", 0) != 0) continue;
      reported = true;
      EXPECT_NE(f.detail.find(b.cause), std::string::npos) << f.detail;
      EXPECT_TRUE(f.detail.ends_with(". Quarantined at " + to.string() + ".")) << f.detail;
      if (b.id == long_id) {
        EXPECT_NE(f.detail.find("\"" + std::string(256, 'l') + "\"\u2026 (44 more bytes)"),
                  std::string::npos)
            << f.detail;
        EXPECT_EQ(f.detail.find(std::string(257, 'l')), std::string::npos);
      }
    }
    EXPECT_TRUE(reported);
  }
  EXPECT_EQ(file_bytes(inbox() / "bad0.bad-json.fault"), "an older quarantined file");

  // Accept-all no longer meets them.
  records_.clear();
  raise("accept_all_inbox");
  EXPECT_TRUE(faults().empty());
  EXPECT_EQ(load_memory("good")->title, "Title good");
}

// The inbox folder, or the "Lodestar" folder above it, replaced by a link to another folder:
// nothing behind the link is read, moved, made or deleted, by any of the operations, and each
// says why.
TEST_F(InboxTest, ALinkedInboxOrLodestarFolderIsNeverFollowed) {
  open_window();
  const fs::path lodestar = inbox().parent_path();
  struct Case {
    const char* name;
    fs::path link;        // the path replaced by the link
    fs::path items_below;  // where, behind the link, the item files lie
  };
  const std::vector<Case> cases = {
      {"inbox", inbox(), ""},
      {"Lodestar", lodestar, "inbox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records_.clear();
    fs::remove_all(lodestar);
    const fs::path elsewhere = test::temp_root() / ("elsewhere-" + std::string(c.name));
    write(elsewhere / c.items_below / "sentinel.json", item_text("sentinel", "2024"));
    write(elsewhere / c.items_below / "broken.json", "{");
    write(elsewhere / c.items_below / "keep.txt", "untouched");
    fs::create_directories(c.link.parent_path());
    fs::create_directory_symlink(elsewhere, c.link);
    auto snapshot = [&] {
      std::map<std::string, std::string> out;
      for (const auto& e : fs::recursive_directory_iterator(elsewhere)) {
        out[fs::relative(e.path(), elsewhere).string()] =
            e.is_directory() ? "<folder>" : file_bytes(e.path());
      }
      return out;
    };
    const auto before = snapshot();

    EXPECT_TRUE(ensure_inbox_dir().ok()) << "a link on the way is left alone";
    EXPECT_EQ(count_inbox(), 0u);
    auto items = scan_inbox();
    ASSERT_TRUE(items.ok()) << items.error();
    EXPECT_TRUE(items->empty());
    raise("accept_inbox_item", "sentinel");
    raise("accept_all_inbox");
    raise("reject_inbox_item", "sentinel");

    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_TRUE(list_memory_files().empty());
    const std::string why = ": Is a symbolic link, not followed";
    struct Expected {
      const char* code;
      std::string detail;
    };
    for (const Expected& e : std::vector<Expected>{
             {"KW_INBOX_COUNT_WARNING", "Inbox directory scan failed at " + inbox().string() + why},
             {"KW_INBOX_READ_WARNING", "Inbox read failed at " + inbox().string() + why},
             {"KW_INBOX_ACCEPT_WARNING", "Read inbox item" + why},
             {"KW_INBOX_REJECT_WARNING", "Delete inbox item" + why},
         }) {
      auto reported = faults(e.code);
      ASSERT_FALSE(reported.empty()) << e.code;
      EXPECT_EQ(reported[0].detail, e.detail);
    }
    EXPECT_TRUE(faults("KW_INBOX_BAD_JSON").empty());
    EXPECT_EQ(faults("KW_INBOX_READ_WARNING").size(), 2u) << "the scan and the accept-all's scan";
  }
}

TEST(InboxItems, KindsMapByExactNameAndEverythingElseIsAnAchievement) {
  const std::vector<std::pair<std::string, MemoryKind>> cases = {
      {"achievement", MemoryKind::Achievement}, {"evidence", MemoryKind::Evidence},
      {"reflection", MemoryKind::Reflection},   {"aspiration", MemoryKind::Aspiration},
      {"snapshot", MemoryKind::Snapshot},       {"connection", MemoryKind::Connection},
      {"Snapshot", MemoryKind::Achievement},    {"EVIDENCE", MemoryKind::Achievement},
      {"badge", MemoryKind::Achievement},       {"", MemoryKind::Achievement},
  };
  for (const auto& [kind, expected] : cases) {
    auto item = read_inbox_item(item_text("k", "2024", "App", kind));
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_EQ(memory_from_item(*item, "now").kind, expected) << kind;
  }
}

TEST_F(InboxTest, AcceptingStoresTheItemUnderItsOwnIdAndRemovesTheFile) {
  open_window();
  write_item("kept.json",
             item_text("kept", "2023-12-31T23:59:59+00:00", "Tidemark", "reflection", "Kept"));
  show_cards();
  const std::string before = rfc3339_utc(now_utc());
  raise("accept_inbox_item", "kept");

  EXPECT_TRUE(faults().empty());
  EXPECT_FALSE(fs::exists(inbox() / "kept.json"));
  auto m = load_memory("kept");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m->kind, MemoryKind::Reflection);
  EXPECT_EQ(m->title, "Kept");
  EXPECT_EQ(m->content, json::parse(R"({"a":null,"b":1,"summary":"Passed"})"));
  EXPECT_EQ(m->tags, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(m->source, "Tidemark");
  EXPECT_EQ(m->created_at, "2023-12-31T23:59:59+00:00");
  EXPECT_GE(m->updated_at.substr(0, 19), before.substr(0, 19));
  EXPECT_TRUE(m->updated_at.ends_with("+00:00"));
  EXPECT_EQ(activity(), (std::vector<std::string>{"memory_stored Stored: Kept",
                                                  "memory_stored Accepted inbox item 'Kept' from Tidemark"}));
  EXPECT_TRUE(selection_cleared());
  EXPECT_EQ(refreshes_, 1);
}

TEST_F(InboxTest, AFailedAcceptIsReportedAndChangesNothing) {
  open_window();
  Memory own;
  own.id = "mine";
  own.title = "Written by hand";
  own.content = json::object();
  own.source = "manual";
  ASSERT_TRUE(save_memory(own).ok());

  struct Case {
    const char* name;
    std::string file;      // the inbox file written for the case ("" for none)
    std::string text;
    std::string accept;    // the id raised
    std::string expected;  // the detail, or its start when it ends in ": "
    bool locked = false;
    bool card = false;  // shown as a card before the accept
  };
  const std::vector<Case> cases = {
      {"locked", "a.json", item_text("a", "2024"), "a", "Vault is locked", true, true},
      {"no such file", "", "", "gone", "Read inbox item: "},
      {"does not parse", "b.json", "{\"id\":\"b\"}", "b", "Parse inbox item: "},
      {"names a memory from elsewhere", "mine.json", item_text("mine", "2024", "Tidemark"), "mine",
       "Memory \"mine\" already exists from another source (\"manual\"); not replaced", false,
       true},
      {"inside id escapes", "c.json", item_text("../../escape", "2024"), "c",
       "Inbox item id \"../../escape\" does not name its file \"c.json\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) write_item(c.file, c.text);
    if (c.card) show_cards();
    records_.clear();
    const auto log_before = activity();
    if (c.locked) lock();
    raise("accept_inbox_item", QString::fromStdString(c.accept));
    if (c.locked) unlock();

    auto reported = faults("KW_INBOX_ACCEPT_WARNING");
    ASSERT_EQ(reported.size(), 1u);
    if (c.expected.ends_with(": ")) {
      EXPECT_EQ(reported[0].detail.rfind(c.expected, 0), 0u) << reported[0].detail;
    } else {
      EXPECT_EQ(reported[0].detail, c.expected);
    }
    if (!c.file.empty()) {
      EXPECT_EQ(file_bytes(inbox() / c.file), c.text) << "the claimed file went back";
    }
    for (const std::string& name : entries()) {
      EXPECT_EQ(name.find(".keepwell-claim-"), std::string::npos) << name;
    }
    EXPECT_EQ(activity(), log_before);
    EXPECT_EQ(shell_.get_inbox_selected_index(), 2);
    EXPECT_EQ(shell_.get_inbox_selected_id(), "selected");
    EXPECT_EQ(refreshes_, 0);
  }
  EXPECT_EQ(load_memory("mine")->title, "Written by hand");
  EXPECT_EQ(list_memory_files(), std::vector<std::string>{"mine.enc"});
  EXPECT_FALSE(fs::exists(test::temp_root() / "escape.enc"));
}

TEST_F(InboxTest, ReacceptingFromTheSameSourceUpdatesTheMemory) {
  open_window();
  write_item("again.json", item_text("again", "2024-01-01", "Tidemark", "evidence", "First"));
  show_cards();
  raise("accept_inbox_item", "again");
  ASSERT_EQ(load_memory("again")->title, "First");
  write_item("again.json", item_text("again", "2024-02-01", "Tidemark", "evidence", "Second"));
  show_cards();
  raise("accept_inbox_item", "again");
  EXPECT_TRUE(faults().empty());
  EXPECT_EQ(load_memory("again")->title, "Second");
  EXPECT_EQ(load_memory("again")->created_at, "2024-02-01");
  EXPECT_FALSE(fs::exists(inbox() / "again.json"));
  EXPECT_EQ(activity().size(), 4u);
}

TEST_F(InboxTest, RejectingDeletesTheFileAndRecordsIt) {
  open_window();
  write_item("r1.json", item_text("r1", "2024"));
  write_item("r2.json", item_text("r2", "2024"));
  show_cards();
  raise("reject_inbox_item", "r1");
  EXPECT_FALSE(fs::exists(inbox() / "r1.json"));
  EXPECT_EQ(activity(), std::vector<std::string>{"memory_stored Rejected inbox item 'r1'"});
  EXPECT_TRUE(selection_cleared());
  EXPECT_EQ(refreshes_, 1);

  // While locked the file goes and no entry is written.
  lock();
  raise("reject_inbox_item", "r2");
  unlock();
  EXPECT_FALSE(fs::exists(inbox() / "r2.json"));
  EXPECT_EQ(activity().size(), 1u);
  EXPECT_EQ(refreshes_, 2);

  // A file another program deleted first: reported, the window stays.
  select(1, "r3");
  raise("reject_inbox_item", "r3");
  auto reported = faults("KW_INBOX_REJECT_WARNING");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].detail.rfind("Delete inbox item: No such file or directory", 0), 0u)
      << reported[0].detail;
  EXPECT_EQ(shell_.get_inbox_selected_index(), 1);
  EXPECT_EQ(refreshes_, 2);

  // An item that arrived after the cards were made was never shown: it stays, byte for byte,
  // and the window is refreshed to show it.
  records_.clear();
  const std::string late = item_text("r5", "2024");
  write_item("r5.json", late);
  raise("reject_inbox_item", "r5");
  reported = faults("KW_INBOX_REJECT_WARNING");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].detail, "Inbox item \"r5\" was not shown; not deleted");
  EXPECT_EQ(file_bytes(inbox() / "r5.json"), late);
  EXPECT_EQ(entries(), std::set<std::string>{"r5.json"});
  EXPECT_EQ(refreshes_, 3);
  EXPECT_EQ(activity().size(), 1u);

  // Once the window is gone the handlers do nothing.
  write_item("r4.json", item_text("r4", "2024"));
  ui::on_reject_inbox_item(ui::AppShell(), "r4");
  ui::on_accept_inbox_item(ui::AppShell(), "r4");
  EXPECT_TRUE(fs::exists(inbox() / "r4.json"));
}

TEST_F(InboxTest, AcceptAllGoesOnAfterAFailingItem) {
  open_window();
  Memory own;
  own.id = "taken";
  own.title = "Mine";
  own.content = json::object();
  own.source = "manual";
  ASSERT_TRUE(save_memory(own).ok());
  write_item("first.json", item_text("first", "2024-01", "Tidemark", "evidence", "First"));
  write_item("taken.json", item_text("taken", "2024-02", "Tidemark", "evidence", "Taken"));
  write_item("third.json", item_text("third", "2024-03", "Visage", "snapshot", "Third"));
  write_item("broken.json", "{");
  show_cards();
  const auto log_before = activity();

  raise("accept_all_inbox");
  auto failed = faults("KW_INBOX_ACCEPT_WARNING");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].detail.rfind("Failed to accept inbox item taken: Memory \"taken\" already", 0),
            0u)
      << failed[0].detail;
  EXPECT_EQ(faults("KW_INBOX_BAD_JSON").size(), 1u);
  auto log = activity();
  std::vector<std::string> added(log.begin() + static_cast<long>(log_before.size()), log.end());
  EXPECT_EQ(added, (std::vector<std::string>{"memory_stored Stored: First",
                                             "memory_stored Accepted inbox item 'First' from Tidemark",
                                             "memory_stored Stored: Third",
                                             "memory_stored Accepted inbox item 'Third' from Visage"}));
  EXPECT_TRUE(fs::exists(inbox() / "taken.json"));
  EXPECT_FALSE(fs::exists(inbox() / "first.json"));
  EXPECT_TRUE(selection_cleared());
  EXPECT_EQ(refreshes_, 1);

  // A scan that fails stops everything.
  records_.clear();
  select(2, "selected");
  const fs::path blocker = test::temp_root() / "not_a_folder";
  write(blocker, "x");
  ::setenv("LOCALAPPDATA", blocker.c_str(), 1);
  raise("accept_all_inbox");
  auto scan = faults("KW_INBOX_ACCEPT_ALL_WARNING");
  ASSERT_EQ(scan.size(), 1u);
  EXPECT_EQ(scan[0].detail.rfind("Cannot create inbox dir " + (blocker / "Lodestar" / "inbox").string() + ": ", 0),
            0u)
      << scan[0].detail;
  EXPECT_EQ(shell_.get_inbox_selected_index(), 2);
  EXPECT_EQ(refreshes_, 1);
}

// Accept and accept-all store an item only while its file holds the bytes its card was made
// from: one rewritten since, or one that arrived after the cards were made, stays in the folder,
// reported, and the window is refreshed to show it.
TEST_F(InboxTest, OnlyItemsAsTheCardsShowedThemAreStored) {
  open_window();
  write_item("same.json", item_text("same", "2024-01", "Tidemark", "evidence", "Same"));
  write_item("edited.json", item_text("edited", "2024-02", "Tidemark", "evidence", "Before"));
  show_cards();
  write_item("edited.json", item_text("edited", "2024-02", "Tidemark", "evidence", "After!"));
  write_item("late.json", item_text("late", "2024-03"));
  auto refusals = [this] {
    std::vector<std::string> out;
    for (const auto& f : faults("KW_INBOX_ACCEPT_WARNING")) out.push_back(f.detail);
    return out;
  };

  raise("accept_all_inbox");
  EXPECT_EQ(refusals(),
            (std::vector<std::string>{
                "Failed to accept inbox item edited: Inbox item \"edited\" changed since it was "
                "shown; not stored",
                "Failed to accept inbox item late: Inbox item \"late\" was not shown; not stored"}));
  EXPECT_EQ(list_memory_files(), std::vector<std::string>{"same.enc"});
  EXPECT_TRUE(fs::exists(inbox() / "edited.json"));
  EXPECT_TRUE(fs::exists(inbox() / "late.json"));
  EXPECT_EQ(refreshes_, 1);

  // One accept alike; once the cards show them, both are stored as they are now.
  records_.clear();
  raise("accept_inbox_item", "edited");
  raise("accept_inbox_item", "late");
  EXPECT_EQ(refusals().size(), 2u);
  EXPECT_EQ(list_memory_files(), std::vector<std::string>{"same.enc"});
  EXPECT_EQ(refreshes_, 3);
  show_cards();
  raise("accept_inbox_item", "edited");
  raise("accept_inbox_item", "late");
  EXPECT_EQ(refusals().size(), 2u);
  EXPECT_EQ(load_memory("edited")->title, "After!");
  EXPECT_TRUE(load_memory("late").ok());
}

// Runs `land` when the program reaches the fault point `where` (while the object lives).
struct AtFaultPoint {
  static inline std::string where;
  static inline std::function<void()> land;
  static inline int reached = 0;
  static void hook(const char* point) {
    if (point != where) return;
    ++reached;
    land();
  }
  AtFaultPoint(std::string at, std::function<void()> action) {
    where = std::move(at);
    land = std::move(action);
    reached = 0;
    fault_point_hook = &hook;
  }
  ~AtFaultPoint() { fault_point_hook = nullptr; }
};

// A newer version renamed under the item's name while accept or reject is under way, once the
// claimed file is about to go (for accept, after the memory was stored), is another file: it
// stays byte for byte, and only the claimed file goes with its claim's folder.
TEST_F(InboxTest, OnlyTheClaimedFileGoesAndANewerOneRenamedUnderItsNameStays) {
  open_window();
  for (const char* callback : {"accept_inbox_item", "reject_inbox_item"}) {
    SCOPED_TRACE(callback);
    records_.clear();
    write_item("upd.json", item_text("upd", "2024", "Tidemark", "evidence", "Shown"));
    show_cards();
    const std::string newer = item_text("upd", "2024", "Tidemark", "evidence", "Newer");
    {
      AtFaultPoint landing("claimed item about to be removed", [&newer] {
        write(inbox().parent_path() / "upd.json.tmp", newer);
        fs::rename(inbox().parent_path() / "upd.json.tmp", inbox() / "upd.json");
      });
      raise(callback, "upd");
      EXPECT_EQ(AtFaultPoint::reached, 1);
    }
    EXPECT_TRUE(faults().empty());
    EXPECT_EQ(file_bytes(inbox() / "upd.json"), newer);
    EXPECT_EQ(entries(), std::set<std::string>{"upd.json"});
    EXPECT_EQ(refreshes_, 1);
    refreshes_ = 0;
  }
  EXPECT_EQ(load_memory("upd")->title, "Shown");
  EXPECT_EQ(activity(), (std::vector<std::string>{"memory_stored Stored: Shown",
                                                  "memory_stored Accepted inbox item 'Shown' from Tidemark",
                                                  "memory_stored Rejected inbox item 'upd'"}));
}

// A claim whose bytes are not those shown goes back under its name, never over the file that
// took the name meanwhile: it waits in its claim's folder, reported once, and the first scan
// after the name is free puts it back. Nothing is stored, and nothing is lost.
TEST_F(InboxTest, AClaimWhoseNameWasTakenWaitsAndGoesBackOnceTheNameIsFree) {
  open_window();
  write_item("upd.json", item_text("upd", "2024", "Tidemark", "evidence", "Shown"));
  show_cards();
  const std::string changed = item_text("upd", "2024", "Tidemark", "evidence", "Changed");
  const std::string newest = item_text("upd", "2024", "Tidemark", "evidence", "Newest");
  write_item("upd.json", changed);
  {
    AtFaultPoint landing("inbox item claimed", [&newest] { write_item("upd.json", newest); });
    raise("accept_inbox_item", "upd");
    ASSERT_EQ(AtFaultPoint::reached, 1);
  }
  EXPECT_TRUE(list_memory_files().empty());
  EXPECT_EQ(file_bytes(inbox() / "upd.json"), newest);
  std::set<std::string> names = entries();
  ASSERT_EQ(names.size(), 2u);
  names.erase("upd.json");
  const fs::path waiting = inbox() / *names.begin() / "upd.json";
  EXPECT_EQ(file_bytes(waiting), changed);
  auto reported = faults("KW_INBOX_ACCEPT_WARNING");
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].detail,
            "Inbox item " + (inbox() / "upd.json").string() +
                " cannot go back under its name (File exists (os error 17)); it waits at " +
                waiting.string() + " and goes back once the name is free");
  EXPECT_EQ(reported[1].detail, "Inbox item \"upd\" changed since it was shown; not stored");

  // While the name is taken, the scans show what it holds and say nothing more of the claim.
  records_.clear();
  show_cards();
  EXPECT_EQ(scanned_titles(), std::vector<std::string>{"Newest"});
  EXPECT_TRUE(faults().empty());
  raise("reject_inbox_item", "upd");
  ASSERT_FALSE(fs::exists(inbox() / "upd.json"));

  EXPECT_EQ(scanned_titles(), std::vector<std::string>{"Changed"});
  EXPECT_EQ(file_bytes(inbox() / "upd.json"), changed);
  EXPECT_EQ(entries(), std::set<std::string>{"upd.json"});
  reported = faults("KW_INBOX_READ_WARNING");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].detail, "Inbox item " + (inbox() / "upd.json").string() + " put back from " +
                                    waiting.string() + ", where an accept or reject had claimed it");
}

// An accept or reject killed between its claim and its end leaves the file in the claim's
// folder: the next scan puts it back under its name, byte for byte (counting alone does not),
// and the folder goes.
TEST_F(InboxTest, WhatAClaimCutShortByAKillHoldsIsPutBackByTheNextScan) {
  const struct {
    const char* name;
    const char* kill_at;
    bool accept;
  } cases[] = {
      {"accept, killed once the memory was stored", "claimed item about to be removed", true},
      {"reject, killed once the file was claimed", "inbox item claimed", false},
  };
  ASSERT_TRUE(ensure_inbox_dir().ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = item_text("cut", "2024", "Tidemark", "evidence", "Cut short");
    write_item("cut.json", bytes);
    const ItemDigest shown = read_inbox_item(bytes)->digest;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      static const char* kill_at = nullptr;
      kill_at = c.kill_at;
      fault_point_hook = [](const char* where) {
        if (std::strcmp(where, kill_at) == 0) ::raise(SIGKILL);
      };
      bool changed = false;
      if (c.accept) {
        (void)import_shown_inbox_item("cut", shown, changed);
      } else {
        (void)delete_shown_inbox_item("cut", shown, changed);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the claim was not cut short";
    ASSERT_FALSE(fs::exists(inbox() / "cut.json"));
    ASSERT_EQ(entries().size(), 1u) << "the claim's folder";

    records_.clear();
    EXPECT_EQ(count_inbox(), 0u);
    EXPECT_EQ(scanned_titles(), std::vector<std::string>{"Cut short"});
    EXPECT_EQ(file_bytes(inbox() / "cut.json"), bytes);
    EXPECT_EQ(entries(), std::set<std::string>{"cut.json"});
    EXPECT_EQ(faults("KW_INBOX_READ_WARNING").size(), 1u);
    fs::remove(inbox() / "cut.json");
  }
  EXPECT_EQ(load_memory("cut")->title, "Cut short");
}

// Only a folder named as a claim ("." "keepwell-claim-" and 16 lower-case hex digits) is taken
// for a claim, never through a link, and only item files go back from it; anything else stays
// as it is, and a claim's folder goes only once it is empty.
TEST_F(InboxTest, OnlyFoldersNamedAsClaimsAreEmptiedIntoTheInbox) {
  ASSERT_TRUE(ensure_inbox_dir().ok());
  const fs::path outside = test::work_dir() / "outside";
  write(outside / "linked.json", item_text("linked", "2024"));
  const std::string ours = ".keepwell-claim-0123456789abcdef";
  write(inbox() / ours / "back.json", item_text("back", "2024"));
  write(inbox() / ours / "notes.txt", "not an item");
  const std::vector<std::string> not_ours = {".keepwell-claim-0123456789ABCDEF",
                                             ".keepwell-claim-0123456789abcde",
                                             ".keepwell-claim-0123456789abcdef0",
                                             "keepwell-claim-0123456789abcdef"};
  for (const std::string& folder : not_ours) write(inbox() / folder / "stays.json", item_text("stays", "2024"));
  fs::create_directory(inbox() / ".keepwell-claim-00000000000000ee");
  fs::create_directory_symlink(outside, inbox() / ".keepwell-claim-fedcba9876543210");
  write_item(".keepwell-claim-aaaaaaaaaaaaaaaa", "a file, not a folder");
  std::set<std::string> expected = entries();
  expected.erase(".keepwell-claim-00000000000000ee");
  expected.insert("back.json");

  EXPECT_EQ(scanned_titles(), std::vector<std::string>{"Title back"});
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(file_bytes(inbox() / ours / "notes.txt"), "not an item");
  for (const std::string& folder : not_ours) EXPECT_TRUE(fs::exists(inbox() / folder / "stays.json")) << folder;
  EXPECT_TRUE(fs::exists(outside / "linked.json"));
  EXPECT_EQ(faults("KW_INBOX_READ_WARNING").size(), 1u);
}

// Who may replace a stored memory from the inbox: only the sibling application that sent it.
// The owner's memories stay, whether marked "manual" or stored by the add form under a source
// the owner typed, whatever source the item claims.
TEST_F(InboxTest, TheReplacementTable) {
  open_window();
  // A memory stored through the add form, with a typed source: the form mints its id.
  shell_.set("new_memory_title", QStringLiteral("Written by hand"));
  shell_.set("new_memory_source", QStringLiteral("Diary"));
  ui::on_store_memory(shell_, system_clock());
  ASSERT_EQ(list_memory_files().size(), 1u);
  const std::string typed_id = fs::path(list_memory_files()[0]).stem().string();
  ASSERT_EQ(load_memory(typed_id)->source, "Diary");

  const auto stored = [](const std::string& id, const std::string& source) {
    Memory m;
    m.id = id;
    m.title = "Written by hand";
    m.content = json{{"description", "mine"}};
    m.source = source;
    ASSERT_TRUE(save_memory(m).ok());
  };
  stored("mem_1714555800000_123456", "manual");
  stored("plain_manual", "manual");
  stored("tm_1", "Tidemark");
  stored("sl_1", "Stagelink");

  struct Case {
    const char* name;
    std::string id;
    std::string item_source;
    std::string refusal;  // empty when the item replaces the memory
  };
  const std::string by_owner = "was written by the owner; not replaced";
  const std::vector<Case> cases = {
      {"the add form's id, source manual", "mem_1714555800000_123456", "manual", by_owner},
      {"source manual under any id", "plain_manual", "manual", by_owner},
      {"the add form's id, a typed source", typed_id, "Diary", by_owner},
      {"a sibling's own item", "tm_1", "Tidemark", ""},
      {"a sibling claiming another's item", "sl_1", "Tidemark",
       "already exists from another source (\"Stagelink\"); not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records_.clear();
    const fs::path file = data() / "memories" / (c.id + ".enc");
    const std::string before = file_bytes(file);
    write_item(c.id + ".json", item_text(c.id, "2024", c.item_source, "evidence", "Replaced"));
    show_cards();
    raise("accept_inbox_item", QString::fromStdString(c.id));
    auto failed = faults("KW_INBOX_ACCEPT_WARNING");
    if (c.refusal.empty()) {
      EXPECT_TRUE(failed.empty());
      EXPECT_EQ(load_memory(c.id)->title, "Replaced");
      EXPECT_FALSE(fs::exists(inbox() / (c.id + ".json")));
    } else {
      ASSERT_EQ(failed.size(), 1u);
      EXPECT_EQ(failed[0].detail, "Memory \"" + c.id + "\" " + c.refusal);
      EXPECT_EQ(file_bytes(file), before) << "the memory file is untouched";
      EXPECT_TRUE(fs::exists(inbox() / (c.id + ".json")));
    }
  }
  // An item that names no existing memory is still accepted, whatever source it gives.
  write_item("other.json", item_text("other", "2024", "manual", "evidence", "New"));
  show_cards();
  raise("accept_all_inbox");
  EXPECT_EQ(load_memory("other")->title, "New");
}

TEST_F(InboxTest, ContentGivingAKeyTwiceKeepsTheLastValue) {
  open_window();
  write_item("dup.json",
             R"({"id":"dup","source_app":"Tidemark","title":"T","kind":"evidence",)"
             R"("content":{"score":1,"detail":{"a":1,"a":2},"score":2},"tags":[],"published_at":"2024"})");
  write_item("arr.json", R"(["arr","Tidemark","T","evidence",{"k":1,"k":2},[],"2024"])");
  auto items = scan_inbox();
  ASSERT_TRUE(items.ok()) << items.error();
  EXPECT_TRUE(faults("KW_INBOX_BAD_JSON").empty());
  ASSERT_EQ(items->size(), 2u);
  show_cards();
  raise("accept_inbox_item", "dup");
  raise("accept_inbox_item", "arr");
  EXPECT_TRUE(faults().empty());
  EXPECT_EQ(load_memory("dup")->content, json::parse(R"({"detail":{"a":2},"score":2})"));
  EXPECT_EQ(load_memory("arr")->content, json::parse(R"({"k":2})"));
}

// The longest id a file name takes: its claim keeps the name whole, and the item is stored.
TEST_F(InboxTest, AnItemWithA250ByteIdIsAccepted) {
  open_window();
  const std::string id(250, 'i');
  write_item(id + ".json", item_text(id, "2024"));
  show_cards();
  raise("accept_inbox_item", QString::fromStdString(id));
  EXPECT_TRUE(faults().empty());
  EXPECT_EQ(load_memory(id)->title, "Title " + id);
  EXPECT_FALSE(fs::exists(inbox() / (id + ".json")));
}

TEST_F(InboxTest, IdsThatAreNotPlainFileNamesAreRefusedBeforeAnyFileIsTouched) {
  open_window();
  // Files that a traversing id would reach.
  const fs::path sentinel = inbox().parent_path() / "sentinel.json";
  write(sentinel, item_text("sentinel", "2024"));
  write(test::temp_root() / "top.json", item_text("top", "2024"));
  write_item("a\\b.json", item_text("a\\b", "2024"));

  const std::vector<std::string> ids = {"../sentinel", "../../../top", "..", ".", "...",
                                        "a/b",         "..\\sentinel", "a\\b", "c:d", "",
                                        std::string("x\ny"), std::string("nul\0x", 5)};
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    records_.clear();
    raise("accept_inbox_item", QString::fromStdString(id));
    raise("reject_inbox_item", QString::fromStdString(id));
    auto accepted = faults("KW_INBOX_ACCEPT_WARNING");
    auto rejected = faults("KW_INBOX_REJECT_WARNING");
    ASSERT_EQ(accepted.size(), 1u);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_NE(accepted[0].detail.find("not a plain file name"), std::string::npos);
    EXPECT_EQ(rejected[0].detail.rfind("Delete inbox item: invalid inbox item id ", 0), 0u)
        << rejected[0].detail;
  }
  EXPECT_TRUE(fs::exists(sentinel));
  EXPECT_TRUE(fs::exists(test::temp_root() / "top.json"));
  EXPECT_TRUE(fs::exists(inbox() / "a\\b.json"));
  EXPECT_TRUE(list_memory_files().empty());
  EXPECT_FALSE(fs::exists(data() / "activity.enc"));
  EXPECT_EQ(refreshes_, 0);
}

}  // namespace
}  // namespace kw::vault
