/*
 * Tests loading the required normalization matrices, JSON files read from data/normalization under
 * the current working folder in the order REQUIRED_NORMALIZATION_MATRICES gives. The fixture
 * copies the shipped files from the source tree before each test; a test then overwrites one,
 * removes it or puts a folder in its place, and compares the error text. Loading stops at the
 * first failing matrix. Its message is one of three kinds: unreadable, with the system's reason;
 * invalid JSON for the structures, with the parser's text; or a failed content check, which gives
 * no path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/strict_json.h"
#include "startup/normalization.h"
#include "support/test_env.h"

namespace kw::startup {
namespace {

namespace fs = std::filesystem;

// The folder the loader reads, inside the test's working folder.
fs::path matrix_dir() { return test::work_dir() / "data" / "normalization"; }

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The shipped matrices, copied into the working folder where the program looks for them.
class NormalizationTest : public ::testing::Test {
 protected:
  // Each required id is copied from the source tree, so every test starts with all shipped
  // matrices present.
  void SetUp() override {
    fs::create_directories(matrix_dir());
    for (std::string_view id : REQUIRED_NORMALIZATION_MATRICES) {
      const std::string name = std::string(id) + ".json";
      fs::copy_file(test::source_dir() / "data" / "normalization" / name, matrix_dir() / name);
    }
  }

  // The absolute path the loader puts in its messages, built from the current folder as the loader
  // does.
  static std::string path_of(std::string_view id) {
    return (fs::current_path() / "data" / "normalization" / (std::string(id) + ".json")).string();
  }

  // A valid matrix for `id` with three mappings, as JSON to edit.
  static ordered_json valid(std::string_view id) {
    // One mapping with every key present, used three times, so edits can target the first, second
    // or third mapping.
    ordered_json field = {{"source_path", "$.a"},
                          {"canonical_field", "title"},
                          {"transform", "trim"},
                          {"required", true},
                          {"notes", "n"}};
    // ordered_json keeps keys in insertion order, so the dumped text keeps this layout.
    return ordered_json{{"schema_version", "1"},
                        {"matrix_id", id},
                        {"source_name", "S"},
                        {"status", "active"},
                        {"canonical_target", "keepwell.inbox_item"},
                        {"updated_at_utc", "2024-01-01T00:00:00+00:00"},
                        {"fields", {field, field, field}}};
  }

  // Expects the load to fail; on success it returns an empty string, so the caller's comparison
  // fails as well.
  static std::string load_error() {
    auto r = load_required_matrices();
    EXPECT_FALSE(r.ok());
    return r.ok() ? std::string() : r.error();
  }
};

TEST_F(NormalizationTest, ShippedMatricesLoadInOrderAndMapTheInboxItemFields) {
  auto r = load_required_matrices();
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 5u);
  for (std::size_t i = 0; i < r->size(); ++i) {
    const NormalizationMatrix& m = (*r)[i];
    EXPECT_EQ(m.matrix_id, REQUIRED_NORMALIZATION_MATRICES[i]);
    EXPECT_FALSE(m.source_name.empty());
    // Every source says where an item's id, title and publication time come from.
    std::vector<std::string> canonical;
    for (const auto& f : m.fields) canonical.push_back(f.canonical_field);
    for (const char* wanted : {"id", "title", "published_at", "tags"}) {
      EXPECT_NE(std::find(canonical.begin(), canonical.end(), wanted), canonical.end())
          << m.matrix_id << " maps no " << wanted;
    }
    EXPECT_GE(m.fields.size(), 8u) << m.matrix_id;
  }
}

// Each case breaks the first matrix; the message is the one the owner will see in the dialog.
TEST_F(NormalizationTest, BrokenFileGivesItsMessage) {
  // Only the first matrix is broken, so with loading stopping at the first failure, its message is
  // the one reported.
  const std::string id = "silverleaf";
  const std::string at = " at " + path_of(id) + ": ";
  const std::string invalid = "Invalid normalization matrix silverleaf" + at;
  const std::string unreadable = "Missing or unreadable normalization matrix silverleaf" + at;
  // Starts from a valid matrix, applies the given edit and dumps it with two-space indentation.
  auto edited = [&](auto&& edit) {
    ordered_json j = valid(id);
    edit(j);
    return j.dump(2);
  };
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    std::string expected;
    bool exact;  // else `expected` is the start and the reader's text follows
  };
  // The missing file and bad UTF-8 give the unreadable prefix with the system's text. Parse
  // failures (a byte-order mark, trailing text, a wrong type, a missing or repeated key) give the
  // invalid prefix, and some of them are checked exactly. Content checks name no path. The
  // leading-space id shows two spaces, one separator plus the value's own. Unicode spaces count as
  // blank.
  const std::vector<Case> cases = {
      {"missing", "", unreadable + "No such file or directory (os error 2)", true},
      {"not utf-8", "{\"schema_version\": \"\xC3\x28\"}", unreadable + "stream did not contain valid UTF-8", true},
      {"byte-order mark", "\xEF\xBB\xBF" + valid(id).dump(), invalid, false},
      {"duplicate key", R"({"status": "a", "status": "b"})", invalid + "duplicate field `status`", true},
      {"trailing text", valid(id).dump() + " x", invalid, false},
      {"not an object", "[]", invalid, false},
      {"missing key", edited([](auto& j) { j.erase("updated_at_utc"); }),
       invalid + "missing field `updated_at_utc` in struct NormalizationMatrix", true},
      {"null text", edited([](auto& j) { j["status"] = nullptr; }), invalid, false},
      {"number for text", edited([](auto& j) { j["source_name"] = 5; }), invalid, false},
      {"boolean for text", edited([](auto& j) { j["matrix_id"] = true; }), invalid, false},
      {"fields null", edited([](auto& j) { j["fields"] = nullptr; }), invalid, false},
      {"mapping without required",
       edited([](auto& j) { j["fields"][1].erase("required"); }),
       invalid + "missing field `required` in struct NormalizationField", false},
      {"required as text", edited([](auto& j) { j["fields"][0]["required"] = "true"; }), invalid, false},
      {"mapping with repeated key",
       R"({"schema_version":"1","matrix_id":"silverleaf","source_name":"","status":"","canonical_target":"t","updated_at_utc":"","fields":[{"source_path":"a","source_path":"b","canonical_field":"c","transform":"","required":false,"notes":""}]})",
       invalid + "duplicate field `source_path`", true},
      {"id with leading space", edited([](auto& j) { j["matrix_id"] = " silverleaf"; }),
       "Normalization matrix silverleaf has mismatched matrix_id  silverleaf", true},
      {"id in capitals", edited([](auto& j) { j["matrix_id"] = "Silverleaf"; }),
       "Normalization matrix silverleaf has mismatched matrix_id Silverleaf", true},
      {"id wins over the later rules",
       edited([](auto& j) {
         // The id is wrong, and so are the schema version and the mappings, yet only the id is
         // reported, because it is checked first.
         j["matrix_id"] = "tidemark";
         j["schema_version"] = "";
         j["fields"] = ordered_json::array();
       }),
       "Normalization matrix silverleaf has mismatched matrix_id tidemark", true},
      {"blank schema_version", edited([](auto& j) { j["schema_version"] = "   "; }),
       "Normalization matrix silverleaf has empty schema_version", true},
      {"blank canonical_target", edited([](auto& j) { j["canonical_target"] = "\t\n "; }),
       "Normalization matrix silverleaf has empty canonical_target", true},
      {"unicode-blank canonical_target",
       edited([](auto& j) { j["canonical_target"] = "\u00A0\u3000\u2028"; }),
       "Normalization matrix silverleaf has empty canonical_target", true},
      {"no fields", edited([](auto& j) { j["fields"] = ordered_json::array(); }),
       "Normalization matrix silverleaf has no field mappings", true},
      {"second mapping without canonical field",
       edited([](auto& j) { j["fields"][1]["canonical_field"] = ""; }),
       "Normalization matrix silverleaf has empty source/canonical mapping", true},
      {"blank source path", edited([](auto& j) { j["fields"][2]["source_path"] = " \u2003"; }),
       "Normalization matrix silverleaf has empty source/canonical mapping", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed each round and written only for nonempty bytes, so the missing case
    // leaves no file.
    fs::remove(matrix_dir() / "silverleaf.json");
    if (!c.bytes.empty()) write_bytes(matrix_dir() / "silverleaf.json", c.bytes);
    const std::string message = load_error();
    // Exact cases must match in full; the others must begin with the expected text and carry the
    // reader's own text after it.
    if (c.exact) {
      EXPECT_EQ(message, c.expected);
    } else {
      EXPECT_TRUE(message.starts_with(c.expected)) << message;
      EXPECT_GT(message.size(), c.expected.size()) << "the reader's own text follows";
    }
  }
}

TEST_F(NormalizationTest, LenientPartsAreAccepted) {
  ordered_json j = valid("silverleaf");
  // The schema version only has to be non-blank, and it is kept with its spaces.
  j["schema_version"] = " 1 ";
  j["source_name"] = "";
  j["status"] = "";
  // The update time is not checked as a time.
  j["updated_at_utc"] = "not a time";
  // Keys of other names are ignored, both at the top and inside mappings.
  j["extra"] = {{"nested", 1}};
  j["fields"][0]["note"] = "keys of other names are ignored";
  j["fields"][0]["transform"] = "";
  j["fields"][0]["required"] = false;
  // White space after the JSON is accepted, unlike trailing text.
  write_bytes(matrix_dir() / "silverleaf.json", j.dump(2) + "\n\t ");
  auto r = load_required_matrices();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)[0].schema_version, " 1 ");
  EXPECT_EQ((*r)[0].fields.size(), 3u);
  EXPECT_FALSE((*r)[0].fields[0].required);
}

TEST_F(NormalizationTest, OnlyTheFirstFailureIsReported) {
  // silverleaf and visage both broken: silverleaf is named.
  write_bytes(matrix_dir() / "silverleaf.json", "{");
  // Both files are broken, but the first matrix in the required order is named.
  write_bytes(matrix_dir() / "visage.json", "{");
  EXPECT_TRUE(load_error().starts_with("Invalid normalization matrix silverleaf at "));

  // silverleaf fixed, tidemark missing, stagelink broken: the missing tidemark is named with
  // its full path.
  fs::copy_file(test::source_dir() / "data" / "normalization" / "silverleaf.json",
                matrix_dir() / "silverleaf.json", fs::copy_options::overwrite_existing);
  // The missing file comes before the broken one in the required order, so it is named, with the
  // full path and the system's reason.
  fs::remove(matrix_dir() / "tidemark.json");
  write_bytes(matrix_dir() / "stagelink.json", "[]");
  EXPECT_EQ(load_error(), "Missing or unreadable normalization matrix tidemark at " +
                              path_of("tidemark") + ": No such file or directory (os error 2)");
}

TEST_F(NormalizationTest, FolderInPlaceOfAFileIsUnreadable) {
  fs::remove(matrix_dir() / "dossierly.json");
  // A folder at a matrix's path is reported as unreadable, followed by the system's reason.
  fs::create_directory(matrix_dir() / "dossierly.json");
  EXPECT_TRUE(load_error().starts_with("Missing or unreadable normalization matrix dossierly at " +
                                       path_of("dossierly") + ": "));
}

TEST_F(NormalizationTest, UnknownWorkingFolderFallsBackToRelativeDot) {
  const fs::path gone = test::work_dir() / "gone";
  fs::create_directory(gone);
  // The test moves into a folder and then deletes it, so the current working folder can no longer
  // be resolved.
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  fs::remove(gone);
  // Without a working folder the loader falls back to a path relative to ".", and the message
  // shows that relative path.
  EXPECT_EQ(load_error(),
            "Missing or unreadable normalization matrix silverleaf at "
            "./data/normalization/silverleaf.json: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kw::startup
