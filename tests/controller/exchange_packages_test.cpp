// The about page's package list: reading the resource file, its three complaints, the order
// (artifacts first, then the fully lower-cased name in UTF-8 byte order) and the group marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "support/test_env.h"
#include "ui/app_shell/exchange_packages.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

class ExchangePackagesTest : public ::testing::Test {
 protected:
  // Writes data/exchange_packages.json in the working folder.
  void write(const std::string& text) {
    fs::create_directories("data");
    ASSERT_TRUE(write_file_atomic(exchange_packages_path(), text).ok());
  }

  // The rows, with what went to standard error.
  std::vector<ExchangePackageRow> rows(std::string* err) {
    ::testing::internal::CaptureStderr();
    auto r = exchange_package_rows();
    *err = ::testing::internal::GetCapturedStderr();
    return r;
  }

  static std::vector<std::string> names(const std::vector<ExchangePackageRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name.toStdString());
    return out;
  }
};

TEST_F(ExchangePackagesTest, FileProblemsGiveNoRowsAndOneLine) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    std::string line;  // the start of the expected line, "" for no output
  };
  const Case cases[] = {
      {"missing", nullptr, "[about] exchange_packages.json not found: "},
      {"not utf-8", "{\"packages\": [\"\xff\"]}", "[about] exchange_packages.json not found: "},
      {"not json", "{packages:", "[about] exchange_packages.json parse error: "},
      {"a list", "[]", "[about] exchange_packages.json missing 'packages' array\n"},
      {"no packages", "{\"other\": 1}", "[about] exchange_packages.json missing 'packages' array\n"},
      {"packages not a list", "{\"packages\": {}}",
       "[about] exchange_packages.json missing 'packages' array\n"},
      {"empty list", "{\"packages\": []}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("data");
    if (c.text != nullptr) write(c.text);
    std::string err;
    EXPECT_TRUE(rows(&err).empty());
    if (c.line.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
}

TEST_F(ExchangePackagesTest, SortsArtifactsFirstThenByLowerCaseNameAndMarksGroups) {
  write(R"({"packages": [
    {"name": "beta", "category": "app", "scopes": "s1", "description": "d1"},
    {"name": "Alpha", "scopes": "s2", "description": "d2"},
    {"name": "gamma", "category": "artifact", "scopes": "s3", "description": "d3"},
    {"name": "no description", "scopes": "s"},
    {"name": 5, "scopes": "s", "description": "d"},
    "not an object",
    {"name": "delta", "category": 7, "scopes": "s4", "description": "d4", "extra": true}
  ]})");
  std::string err;
  auto r = rows(&err);
  EXPECT_EQ(err, "");
  ASSERT_EQ(names(r), (std::vector<std::string>{"Alpha", "delta", "gamma", "beta"}));
  EXPECT_EQ(r[0], (ExchangePackageRow{"d2", "Artifacts", "Alpha", "s2", "Artifact", true}));
  EXPECT_EQ(r[1].group, "Artifacts");  // a category that is no text counts as artifact
  EXPECT_FALSE(r[1].starts_group);
  EXPECT_FALSE(r[2].starts_group);
  EXPECT_EQ(r[3], (ExchangePackageRow{"d1", "Apps", "beta", "s1", "App", true}));
}

TEST_F(ExchangePackagesTest, OtherCategoriesShareTheSecondRankAndCanHeadSeveralGroups) {
  std::vector<ExchangePackage> p = {
      {"b", "app", "", ""}, {"a", "tool", "", ""}, {"c", "tool", "", ""}, {"Artifact", "Artifact", "", ""}};
  auto r = exchange_package_rows_of(p);
  // "Artifact" with a capital letter is not "artifact": rank 1, sorted among the others.
  ASSERT_EQ(names(r), (std::vector<std::string>{"a", "Artifact", "b", "c"}));
  EXPECT_EQ(r[0].group, "tool");
  EXPECT_EQ(r[0].type, "tool");
  EXPECT_EQ(r[1].group, "Artifact");
  EXPECT_TRUE(r[2].starts_group);
  EXPECT_EQ(r[2].group, "Apps");
  EXPECT_TRUE(r[3].starts_group);  // "tool" heads a second group
}

TEST_F(ExchangePackagesTest, AnEmptyCategoryFirstDoesNotStartAGroup) {
  auto r = exchange_package_rows_of({{"x", "", "s", "d"}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].starts_group);
  EXPECT_EQ(r[0].group, "");
  EXPECT_EQ(r[0].type, "");
}

TEST_F(ExchangePackagesTest, OrderComparesFullLowerCaseUtf8Bytes) {
  auto before = [](const char* a, const char* b) {
    return exchange_package_order({a, "app", "", ""}, {b, "app", "", ""});
  };
  // A prefix comes first.
  EXPECT_TRUE(before("Keep", "keepwell"));
  EXPECT_FALSE(before("keepwell", "KEEP"));
  // Byte order, not alphabetical: "é" (C3 A9) sorts after "z".
  EXPECT_TRUE(before("Zeta", "École"));
  // Full mapping: "İ" lower-cases to "i" + U+0307 (CC 87), so "İb" sorts after "ib" (a
  // one-to-one mapping would make them equal) and before "j".
  EXPECT_TRUE(before("ib", "İb"));
  EXPECT_TRUE(before("İb", "j"));
  // Equal keys: neither comes first, so a stable sort keeps the file order.
  EXPECT_FALSE(before("Same", "sAME"));
  EXPECT_FALSE(before("sAME", "Same"));
  auto r = exchange_package_rows_of({{"Same", "app", "1", ""}, {"sAME", "app", "2", ""}});
  EXPECT_EQ(r[0].scopes, "1");
  EXPECT_EQ(r[1].scopes, "2");
  // Artifacts before everything else, whatever the name.
  EXPECT_TRUE(exchange_package_order({"z", "artifact", "", ""}, {"a", "app", "", ""}));
}

TEST_F(ExchangePackagesTest, TheShippedFileHasBothCategories) {
  const fs::path shipped = test::source_dir() / "data" / "exchange_packages.json";
  std::string err;
  ::testing::internal::CaptureStderr();
  auto r = exchange_package_rows(shipped);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r.front().group, "Artifacts");
  EXPECT_EQ(r.back().group, "Apps");
  int groups = 0;
  for (const auto& row : r) {
    groups += row.starts_group ? 1 : 0;
    EXPECT_FALSE(row.description.isEmpty());
    EXPECT_FALSE(row.scopes.isEmpty());
  }
  EXPECT_EQ(groups, 2);
}

}  // namespace
}  // namespace kw::ui
