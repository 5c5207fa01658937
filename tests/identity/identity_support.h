#pragma once
// Shared pieces of the identity tests: a fixture with a clean session key and captured log
// records, and the places a data folder may lie in, with the owner's own files beside the vault.

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/log.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/session_key.h"
#include "support/small_file_system.h"
#include "support/test_env.h"

namespace kw::test {

namespace fs = std::filesystem;

// The names of the entries of a folder (empty when it cannot be listed).
inline std::set<std::string> entries_of(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    out.insert(it->path().filename().string());
  }
  return out;
}

// Every entry below `dir` by relative path: a file with its bytes, a folder as "{path}/" with
// nothing; empty when `dir` is missing.
inline std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_directory()) {
      out[rel + "/"] = "";
    } else {
      auto bytes = read_file(it->path());
      out[rel] = bytes.ok() ? *bytes : "<unreadable>";
    }
  }
  return out;
}

inline void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Where the data folder lies, and what of the owner's lies in it beside the vault.
enum class Layout {
  Plain,               // ~/.keepwell, the program's alone
  HoldsOwnersFile,     // ~/.keepwell, with files of the owner's in it and in its memories and
                       // diagnostics folders, one named like a memory file
  LinkToOwnersFolder,  // ~/.keepwell a link to a folder with the owner's files, among them
                       // folders named as the program's and a file named like a memory file
  MountPoint,          // ~/.keepwell a volume of its own
  ResourceFolder,      // no home: the shipped resource folder "data"
};

inline std::string layout_name(Layout l) {
  switch (l) {
    case Layout::Plain: return "Plain";
    case Layout::HoldsOwnersFile: return "HoldsOwnersFile";
    case Layout::LinkToOwnersFolder: return "LinkToOwnersFolder";
    case Layout::MountPoint: return "MountPoint";
    case Layout::ResourceFolder: return "ResourceFolder";
  }
  return "?";
}

// Every layout, for the tests that run once in each; named by layout_name.
inline const std::vector<Layout> kLayouts = {Layout::Plain, Layout::HoldsOwnersFile,
                                             Layout::LinkToOwnersFolder, Layout::MountPoint,
                                             Layout::ResourceFolder};
struct LayoutTestName {
  std::string operator()(const ::testing::TestParamInfo<Layout>& info) const {
    return layout_name(info.param);
  }
};

// Makes a layout in the test's fresh home, before any vault; a mounted volume is unmounted
// when it goes. skip_reason() says why the layout cannot be made here.
class DataFolderLayout {
 public:
  explicit DataFolderLayout(Layout layout) : layout_(layout) {
    const fs::path data = vault::data_folder();
    switch (layout) {
      case Layout::Plain: break;
      case Layout::HoldsOwnersFile:
        put(data / "mine.txt", "the owner's own words\n");
        put(data / "memories" / "readme.txt", "what these are\n");
        put(data / "memories" / "notes.enc", "my notes, encoded my own way\n");
        put(data / "diagnostics" / "mine.txt", "notes of my own\n");
        break;
      case Layout::LinkToOwnersFolder: {
        const fs::path synced = temp_root() / "Synced";
        put(synced / "thesis.tex", "\\chapter{One}\n");
        static const char kSheet[] = "PK\x03\x04\0\xff binary";  // a NUL inside
        put(synced / "budget.ods", std::string(kSheet, sizeof kSheet - 1));
        put(synced / "Photos" / "cat.jpg", "\xff\xd8 a cat");
        put(synced / "memories" / "holiday.jpg", "\xff\xd8 a beach");
        put(synced / "memories" / "notes.enc", "{\"salt\": \"mine\"}");
        put(synced / "diagnostics" / "report.txt", "the laptop's fan\n");
        fs::create_directory_symlink(synced, data);
        break;
      }
      case Layout::MountPoint:
        volume_ = std::make_unique<SmallFileSystem>(data);
        if (volume_->error()) {
          skip_ = std::string("cannot mount a file system here (") + std::strerror(volume_->error()) +
                  "); mounting needs root";
        } else if (!volume_->limit("size=64m")) {
          skip_ = std::string("cannot grow the mounted file system (") + std::strerror(errno) + ")";
        }
        break;
      case Layout::ResourceFolder:
        ::unsetenv("USERPROFILE");
        ::unsetenv("HOME");
        put(work_dir() / "data" / "keepwell_i18n.json", "{}");
        put(work_dir() / "data" / "normalization" / "silverleaf.json", "{\"m\":1}");
        break;
    }
    owners_ = tree_of(vault::data_folder());
  }
  ~DataFolderLayout() = default;
  DataFolderLayout(const DataFolderLayout&) = delete;
  DataFolderLayout& operator=(const DataFolderLayout&) = delete;

  const std::string& skip_reason() const { return skip_; }
  // The owner's entries of the data folder with their bytes, as tree_of gives them.
  const std::map<std::string, std::string>& owners() const { return owners_; }

  // After a destroy: the owner's entries alone are left, byte for byte; a link stays a link.
  // With `whole`, also the data folder itself: gone where it was the program's alone, still
  // there where it is a link, a volume or holds anything else.
  void expect_only_the_owners_entries(bool whole) const {
    const fs::path data = vault::data_folder();
    EXPECT_EQ(tree_of(data), owners_);
    if (layout_ == Layout::LinkToOwnersFolder) {
      EXPECT_TRUE(fs::is_symlink(data));
    }
    if (whole) {
      EXPECT_EQ(fs::exists(data), layout_ != Layout::Plain);
    }
  }

 private:
  Layout layout_;
  std::string skip_;
  std::unique_ptr<SmallFileSystem> volume_;  // the data folder as a volume of its own
  std::map<std::string, std::string> owners_;
};

inline std::string field_of(const log::Record& r, const std::string& name) {
  for (const auto& f : r.fields) {
    if (f.name == name) return f.value;
  }
  return "<missing>";
}

class IdentityFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vault::reset_session_key_for_test();
    previous_sink_ = log::set_sink([this](const log::Record& r) { records_.push_back(r); });
  }
  void TearDown() override {
    log::set_sink(previous_sink_);
    vault::reset_session_key_for_test();
  }

  static fs::path data() { return vault::data_folder(); }

  // The key the passphrase gives for the vault on disk.
  static vault::VaultKey key_for(const std::string& passphrase) {
    auto meta = vault::read_vault_meta();
    EXPECT_TRUE(meta.ok());
    auto salt = vault::hex_decode(meta.ok() ? meta->salt : "");
    auto key = vault::derive_key(passphrase, salt.ok() ? *salt : vault::Bytes{});
    EXPECT_TRUE(key.ok());
    return key.ok() ? *key : vault::VaultKey();
  }

  std::vector<log::Record> records_at(log::Level level, const std::string& target) const {
    std::vector<log::Record> out;
    for (const auto& r : records_) {
      if (r.level == level && r.target == target) out.push_back(r);
    }
    return out;
  }

  std::vector<log::Record> records_;
  log::Sink previous_sink_;
};

}  // namespace kw::test
