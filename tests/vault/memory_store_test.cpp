/*
 * Drives the memory store through its public calls against a fixture that provides a data folder,
 * the test key, sealing and plaintext helpers, lock and unlock, and captured log records. The
 * tests save memories and read back the decrypted file text to pin down the exact compact layout.
 * They then check strict loading, the refusal of ids that would leave the folder, listing order
 * and the skipping of damaged or oversized files, behavior while locked, the file name and size
 * limits, and duplicate keys. make_memory builds memories that differ only in id, kind, update
 * time and title, and ids_of reduces a listing to its ids so that order can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "vault/activity_log.h"
#include "vault/export_delete.h"
#include "vault/memory_store.h"
#include "vault/stores_fixture.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::StoreFixture;

// Content, creation time, tags and source are fixed, so a listing's order can depend only on
// updated_at and the folder's enumeration.
Memory make_memory(std::string id, MemoryKind kind, std::string updated_at,
                   std::string title = "A title") {
  Memory m;
  m.id = std::move(id);
  m.kind = kind;
  m.title = std::move(title);
  m.content = json{{"description", "words"}};
  m.created_at = "2024-05-01T09:30:00+00:00";
  m.updated_at = std::move(updated_at);
  m.tags = {"t1"};
  m.source = "manual";
  return m;
}

std::vector<std::string> ids_of(const std::vector<Memory>& ms) {
  std::vector<std::string> ids;
  for (const auto& m : ms) ids.push_back(m.id);
  return ids;
}

class MemoryStoreTest : public StoreFixture {};

TEST_F(MemoryStoreTest, SavedFileHoldsCompactMemoryWithSortedContentKeysAndLoadsBack) {
  Memory m;
  m.id = "mem_1714555800000_123456";
  m.kind = MemoryKind::Reflection;
  m.title = "Tea \"at\" noon";
  m.content = json::parse(R"({"b":1,"a":{"d":true,"c":null},"\u00e9":"x","list":[3,"y"]})");
  m.created_at = "2024-05-01T09:30:00+00:00";
  m.updated_at = "2024-05-02T10:00:00.500+00:00";
  m.tags = {"one", "two"};
  m.source = "manual";
  ASSERT_TRUE(save_memory(m).ok());

  // Keys inside content come out sorted by byte value, so the two-byte é (0xC3 0xA9) follows
  // "list", while the record's own fields keep their declared order. Quotes in the title are
  // escaped, and nothing is indented.
  EXPECT_EQ(plaintext("memories/mem_1714555800000_123456.enc"),
            "{\"id\":\"mem_1714555800000_123456\",\"kind\":\"reflection\","
            "\"title\":\"Tea \\\"at\\\" noon\","
            "\"content\":{\"a\":{\"c\":null,\"d\":true},\"b\":1,\"list\":[3,\"y\"],\"\xC3\xA9\":\"x\"},"
            "\"created_at\":\"2024-05-01T09:30:00+00:00\","
            "\"updated_at\":\"2024-05-02T10:00:00.500+00:00\","
            "\"tags\":[\"one\",\"two\"],\"source\":\"manual\"}");

  auto back = load_memory(m.id);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->id, m.id);
  EXPECT_EQ(back->kind, MemoryKind::Reflection);
  EXPECT_EQ(back->title, m.title);
  EXPECT_EQ(back->content, m.content);
  EXPECT_EQ(back->tags, m.tags);
  EXPECT_EQ(back->source, "manual");
  EXPECT_EQ(back->updated_at, m.updated_at);

  // Every save records itself, the replacement of an existing memory included.
  m.title = "Edited";
  ASSERT_TRUE(save_memory(m).ok());
  auto log = load_activity();
  ASSERT_TRUE(log.ok()) << log.error();
  // Two saves give two entries, the first naming the original title and the second the edited one.
  // The file is replaced, not duplicated, so only one id is listed.
  ASSERT_EQ(log->size(), 2u);
  EXPECT_EQ((*log)[0].detail, "Stored: Tea \"at\" noon");
  EXPECT_EQ((*log)[1].action, ActivityAction::MemoryStored);
  EXPECT_EQ((*log)[1].detail, "Stored: Edited");
  EXPECT_EQ(ids_of(list_memories()), std::vector<std::string>{m.id});
}

TEST_F(MemoryStoreTest, ReadingIsStrictAboutFieldsButIgnoresUnknownKeys) {
  // base leaves out kind, so each case can put its own kind in front and extra members after.
  const std::string base =
      R"("id":"m","title":"T","content":null,"created_at":"c","updated_at":"u","tags":[],"source":"s")";
  struct Case {
    std::string text;
    bool loads;
    std::string error_part;
  };
  // An unknown member is ignored and the array form loads. A kind in the wrong case or given as a
  // number is rejected with the named message. A missing source, a repeated title, trailing text
  // and a non-string tag are each errors.
  const std::vector<Case> cases = {
      {"{\"kind\":\"snapshot\"," + base + ",\"extra\":{\"x\":1}}", true, ""},
      {R"(["m","evidence","T",{"k":[1]},"c","u",["a"],"s"])", true, ""},
      {"{\"kind\":\"Snapshot\"," + base + "}", false, "unknown variant `Snapshot`"},
      {"{\"kind\":7," + base + "}", false, "variant identifier"},
      {R"({"id":"m","kind":"evidence","title":"T","content":1,"created_at":"c","updated_at":"u","tags":[]})",
       false, "missing field `source`"},
      {"{\"kind\":\"evidence\"," + base + ",\"title\":\"again\"}", false, "duplicate field `title`"},
      {"{\"kind\":\"evidence\"," + base + "} x", false, ""},
      {R"({"id":"m","kind":"evidence","title":"T","content":1,"created_at":"c","updated_at":"u","tags":[2],"source":"s"})",
       false, "tags"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    // Each case is sealed under the test key as memories/m.enc, so load_memory reaches the reader
    // only after decryption succeeds.
    seal("memories/m.enc", cases[i].text);
    auto m = load_memory("m");
    EXPECT_EQ(m.ok(), cases[i].loads) << (m.ok() ? "" : m.error());
    if (!m.ok()) {
      // Every deserialize error starts with this prefix. The trailing-text case names no part, and
      // an empty part is always found, so only the prefix is checked there.
      EXPECT_EQ(m.error().rfind("Deserialize error: ", 0), 0u) << m.error();
      EXPECT_NE(m.error().find(cases[i].error_part), std::string::npos) << m.error();
    }
  }

  // An unknown key is not written back by the next save.
  seal("memories/m.enc", "{\"kind\":\"snapshot\"," + base + ",\"extra\":{\"x\":1}}");
  auto m = load_memory("m");
  ASSERT_TRUE(m.ok());
  ASSERT_TRUE(save_memory(*m).ok());
  EXPECT_EQ(plaintext("memories/m.enc").find("extra"), std::string::npos);

  // Plaintext that is not UTF-8.
  seal("memories/m.enc", std::string("{\"id\":\"\xFF\"}"));
  auto bad = load_memory("m");
  ASSERT_FALSE(bad.ok());
  // The UTF-8 check gives its own message, without the deserialize prefix.
  EXPECT_EQ(bad.error(), "Invalid UTF-8 in decrypted memory");
}

TEST_F(MemoryStoreTest, IdsThatAreNotPlainFileNamesAreRefusedBeforeAnyFileIsTouched) {
  // Files just outside the memories folder that a crafted id would reach.
  const fs::path sentinel = data() / "sentinel.enc";
  // sentinel_home lies one level above the data folder, where "../../sentinel" plus the .enc
  // suffix would reach from the memories folder; sentinel is where "../sentinel" would reach.
  const fs::path sentinel_home = data().parent_path() / "sentinel.enc";
  ASSERT_TRUE(write_file_atomic(sentinel, "keep").ok());
  ASSERT_TRUE(write_file_atomic(sentinel_home, "keep").ok());
  // The memories folder is made first, so that the emptiness check after the loop has a folder to
  // inspect.
  ASSERT_TRUE(create_dirs_private(data() / "memories").ok());

  // The ids include names made only of dots, both kinds of separator, a drive-style colon, an
  // embedded NUL (the length 3 keeps it in the string), a newline, a tab and DEL.
  const std::vector<std::string> bad_ids = {
      "", ".", "..", "...", "../sentinel", "../../sentinel", "..\\sentinel", "a/b", "a\\b",
      "c:sentinel", std::string("a\0b", 3), "line\nbreak", "tab\there", "del\x7F"};
  for (const auto& id : bad_ids) {
    SCOPED_TRACE(testing::PrintToString(id));
    Memory m = make_memory(id, MemoryKind::Evidence, "2024-06-01T00:00:00+00:00");
    Status saved = save_memory(m);
    // Save, load and delete must all refuse with the same message, and the delete must report no
    // change.
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().find("Invalid memory id"), std::string::npos) << saved.error();
    auto loaded = load_memory(id);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), saved.error());
    bool changed = false;
    Status deleted = delete_memory_file(id, std::nullopt, changed);
    ASSERT_FALSE(deleted.ok());
    EXPECT_FALSE(changed);
    EXPECT_EQ(deleted.error(), saved.error());
  }
  EXPECT_EQ(file_bytes(sentinel), "keep");
  EXPECT_EQ(file_bytes(sentinel_home), "keep");
  // An empty folder shows that no temporary or partial file was made for any refused id.
  EXPECT_TRUE(fs::is_empty(data() / "memories"));
  EXPECT_FALSE(load_activity().ok()) << "a refused save records nothing";

  // A stored memory whose own id climbs out of the folder: it is known by its file's name, and
  // deleting its kind removes that file and never follows the id.
  seal("memories/planted.enc",
       R"({"id":"../sentinel","kind":"evidence","title":"T","content":null,"created_at":"c",)"
       R"("updated_at":"u","tags":[],"source":"s"})");
  // The listing goes by the file name "planted", not by the stored id, and gives exactly one
  // warning that names the stored id.
  ASSERT_EQ(ids_of(list_memories()), std::vector<std::string>{"planted"});
  auto warns = records_at(log::Level::Warn);
  ASSERT_EQ(warns.size(), 1u);
  EXPECT_NE(warns[0].message.find("../sentinel"), std::string::npos) << warns[0].message;
  // Deleting by kind removes planted.enc itself. The untouched sentinels show that no path built
  // from the stored id was used.
  const BulkDeletion removed = delete_memories_of_kind(MemoryKind::Evidence);
  EXPECT_EQ(removed.failed, 0u) << removed.error;
  EXPECT_EQ(removed.removed, 1u);
  EXPECT_EQ(file_bytes(sentinel), "keep");
  EXPECT_EQ(file_bytes(sentinel_home), "keep");
  EXPECT_TRUE(fs::is_empty(data() / "memories"));
}

TEST_F(MemoryStoreTest, AnIdEndingInEncIsListedLoadedAndDeletedUnderItsOwnName) {
  ASSERT_TRUE(save_memory(make_memory("notes.enc", MemoryKind::Snapshot, "2024-06-01")).ok());
  // The file name is the id plus ".enc", so the id keeps its own suffix. The listing strips only
  // the last one and, finding the stored id equal to the name, gives no warning.
  EXPECT_TRUE(fs::exists(data() / "memories" / "notes.enc.enc"));
  EXPECT_EQ(list_memory_files(), std::vector<std::string>{"notes.enc.enc"});
  EXPECT_EQ(ids_of(list_memories()), std::vector<std::string>{"notes.enc"});
  EXPECT_TRUE(records_at(log::Level::Warn).empty());
  // The digest filled in by load_memory is handed to the delete; the refused-id test passes
  // std::nullopt in its place.
  MemoryDigest shown{};
  ASSERT_TRUE(load_memory("notes.enc", &shown).ok());
  bool changed = false;
  ASSERT_TRUE(delete_memory_file("notes.enc", shown, changed).ok());
  EXPECT_TRUE(list_memory_files().empty());
}

TEST_F(MemoryStoreTest, ListingIsNewestFirstStableAndSkipsDamagedFilesWithOneWarningEach) {
  EXPECT_TRUE(list_memories().empty()) << "no memories folder yet";
  EXPECT_TRUE(count_memories_by_kind().empty());

  const std::string same = "2024-06-01T12:00:00+00:00";
  // Four memories with one shared timestamp, so their order among themselves can come only from
  // the folder.
  for (const char* id : {"e1", "e2", "e3", "e4"}) {
    ASSERT_TRUE(save_memory(make_memory(id, MemoryKind::Evidence, same)).ok());
  }
  ASSERT_TRUE(save_memory(make_memory("new", MemoryKind::Snapshot, "2024-06-01T12:00:00.5+00:00")).ok());
  ASSERT_TRUE(save_memory(make_memory("old", MemoryKind::Snapshot, "2024-06-01T12:00:00")).ok());
  ASSERT_TRUE(save_memory(make_memory("older", MemoryKind::Aspiration, "2023")).ok());
  // Not memory files: another extension case, a backup name, and an entry without a name stem.
  ASSERT_TRUE(write_file_atomic(data() / "memories" / "x.ENC", "junk").ok());
  ASSERT_TRUE(write_file_atomic(data() / "memories" / "e1.enc.bak", "junk").ok());
  // A memory file that holds garbage.
  ASSERT_TRUE(write_file_atomic(data() / "memories" / "junk.enc", "not an envelope").ok());

  // Equal timestamps keep the folder's enumeration order.
  std::vector<std::string> enumerated;
  // The expected order of e1 to e4 is taken from list_memory_files rather than written out,
  // because enumeration order depends on the file system.
  for (const auto& f : list_memory_files()) {
    if (f[0] == 'e') enumerated.push_back(memory_id_of_file(f));
  }
  // Only the e files start with 'e'; a count of four confirms that list_memory_files left out
  // e1.enc.bak.
  ASSERT_EQ(enumerated.size(), 4u);
  std::vector<std::string> expected = {"new"};
  expected.insert(expected.end(), enumerated.begin(), enumerated.end());
  // "...00+00:00" sorts after "...00" (a prefix is the smaller) and "...00.5" after both.
  expected.push_back("old");
  expected.push_back("older");

  // Clearing here means only what the listing itself logs is counted.
  records_.clear();
  auto listed = list_memories();
  EXPECT_EQ(ids_of(listed), expected);
  auto warns = records_at(log::Level::Warn);
  // junk.enc has the memory suffix but fails to open, so it gets exactly one warning. x.ENC and
  // e1.enc.bak are not memory files, so they add none.
  ASSERT_EQ(warns.size(), 1u);
  EXPECT_EQ(warns[0].target, "keepwell::vault::memory");
  EXPECT_EQ(warns[0].message.rfind("Skip corrupt memory junk.enc: Invalid envelope memories/junk.enc", 0), 0u)
      << warns[0].message;
  EXPECT_TRUE(fs::exists(data() / "memories" / "junk.enc")) << "a damaged file stays on disk";

  // Counts cover only readable memories, keyed by each kind's lowercase name; junk.enc is left
  // out.
  auto counts = count_memories_by_kind();
  EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"aspiration", 1}, {"evidence", 4}, {"snapshot", 2}}));
}

TEST_F(MemoryStoreTest, LockedVaultRefusesSaveAndLoadAndListsNothingQuietly) {
  ASSERT_TRUE(save_memory(make_memory("kept", MemoryKind::Evidence, "2024")).ok());
  ASSERT_TRUE(write_file_atomic(data() / "memories" / "junk.enc", "garbage").ok());
  lock();
  records_.clear();
  Status saved = save_memory(make_memory("other", MemoryKind::Evidence, "2024"));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Vault is locked");
  EXPECT_FALSE(fs::exists(data() / "memories" / "other.enc"));
  auto loaded = load_memory("kept");
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "Vault is locked");
  EXPECT_TRUE(list_memories().empty());
  EXPECT_TRUE(count_memories_by_kind().empty());
  // Neither the refusals nor the empty listing log anything; in particular the damaged junk.enc is
  // not reported while locked.
  EXPECT_TRUE(records_.empty());
  EXPECT_EQ(list_memory_files().size(), 2u) << "the file names need no key";
}

TEST_F(MemoryStoreTest, IdsUpToTheFileNameLimitAreSavedAndReadBack) {
  const std::string e_acute = "\xC3\xA9";
  // Ids of 229, 234, 250 and 251 bytes are saved, and one of 236 bytes with a two-byte character
  // near its end. With ".enc" added, the 251-byte id makes a 255-byte file name.
  for (const std::string& id : {std::string(229, 'a'), std::string(234, 'b'), std::string(250, 'c'),
                                std::string(251, 'd'), std::string(232, 'e') + e_acute + "ee"}) {
    SCOPED_TRACE(id.size());
    Memory m = make_memory(id, MemoryKind::Evidence, "2024-06-01");
    Status saved = save_memory(m);
    ASSERT_TRUE(saved.ok()) << saved.error();
    m.title = "Edited";
    // A second save of each id must also succeed. The file count after the loop checks that only
    // the five memory files remain.
    ASSERT_TRUE(save_memory(m).ok()) << "replacing it too";
    auto back = load_memory(id);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->title, "Edited");
  }
  EXPECT_EQ(list_memories().size(), 5u);
  EXPECT_EQ(list_memory_files().size(), 5u) << "no temporary file left behind";
  // One byte more and the memory's own file name is over the limit: a clear error.
  Status too_long = save_memory(make_memory(std::string(252, 'f'), MemoryKind::Evidence, "2024"));
  ASSERT_FALSE(too_long.ok());
  // The 256-byte file name fails at the file system and surfaces as a write error, not as an
  // invalid id.
  EXPECT_EQ(too_long.error().rfind("Write error: ", 0), 0u) << too_long.error();
}

TEST_F(MemoryStoreTest, ContentThatGivesAKeyTwiceKeepsTheLastValueAndTheRecordStaysStrict) {
  seal("memories/obj.enc",
       R"({"id":"obj","kind":"evidence","title":"T","content":{"a":1,"n":{"x":1,"x":[2]},"a":"last"},)"
       R"("created_at":"c","updated_at":"2","tags":[],"source":"s"})");
  // In the array form, content is the fourth element, so duplicate keys there keep the last value
  // just as in the object form.
  seal("memories/arr.enc", R"(["arr","evidence","T",{"k":1,"k":2},"c","1",[],"s"])");
  records_.clear();
  auto listed = list_memories();
  EXPECT_TRUE(records_at(log::Level::Warn).empty()) << "neither is skipped as corrupt";
  // obj comes first because its updated_at "2" sorts after arr's "1".
  ASSERT_EQ(ids_of(listed), (std::vector<std::string>{"obj", "arr"}));
  EXPECT_EQ(listed[0].content, json::parse(R"({"a":"last","n":{"x":[2]}})"));
  EXPECT_EQ(listed[1].content, json::parse(R"({"k":2})"));
  // Saving writes back only the kept last values.
  ASSERT_TRUE(save_memory(listed[0]).ok());
  EXPECT_NE(plaintext("memories/obj.enc").find(R"("content":{"a":"last","n":{"x":[2]}})"),
            std::string::npos);

  // A key of the memory itself given twice still makes it unreadable.
  seal("memories/obj.enc",
       R"({"id":"obj","kind":"evidence","title":"T","title":"U","content":{},"created_at":"c",)"
       R"("updated_at":"2","tags":[],"source":"s"})");
  auto twice = load_memory("obj");
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.error().find("duplicate field `title`"), std::string::npos) << twice.error();
}

TEST_F(MemoryStoreTest, TheLargestMemoryIsStoredAndReadBackAndOneByteMoreIsRefused) {
  // The bound on the file is exactly the envelope of the largest memory under the longest salt.
  const std::string largest(kMaxMemoryJsonBytes, 'x');
  const Bytes long_salt(kMaxSaltBytes, 7);
  auto sealed = encrypt_envelope(key_, largest, long_salt);
  ASSERT_TRUE(sealed.ok()) << sealed.error();
  EXPECT_EQ(envelope_to_json(*sealed).size(), kMaxMemoryFileBytes);

  Memory m = make_memory("big", MemoryKind::Reflection, "2024-06-01");
  m.content = json{{"description", ""}};
  // frame is the size of the serialized memory with an empty description. Padding the description
  // with kMaxMemoryJsonBytes minus frame bytes of 'd', which needs no escaping, gives a record of
  // exactly kMaxMemoryJsonBytes.
  const std::size_t frame = memory_to_json(m).value().size();
  // Exactly the largest memory (the refusal below names one byte more).
  m.content["description"] = std::string(kMaxMemoryJsonBytes - frame, 'd');
  Status saved = save_memory(m);
  ASSERT_TRUE(saved.ok()) << saved.error();
  const fs::path file = data() / "memories" / "big.enc";
  // Even at the largest plaintext, the stored file stays within the file bound.
  EXPECT_LE(fs::file_size(file), kMaxMemoryFileBytes);
  auto back = load_memory("big");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->content, m.content);
  records_.clear();
  EXPECT_EQ(ids_of(list_memories()), std::vector<std::string>{"big"});
  EXPECT_TRUE(records_at(log::Level::Warn).empty());

  // One byte more is refused before anything is written: the stored memory stays as it was,
  // and no new file or activity entry appears.
  const std::string before = file_bytes(file);
  const std::size_t entries = load_activity().value().size();
  m.content["description"] = m.content["description"].get<std::string>() + "d";
  // The reported size grows with the id. "bigger" is three bytes longer than "big", so its error
  // names kMaxMemoryJsonBytes plus 4 (1 + 6 - 3).
  for (const char* id : {"big", "bigger"}) {
    m.id = id;
    const std::size_t size = kMaxMemoryJsonBytes + 1 + m.id.size() - std::string("big").size();
    saved = save_memory(m);
    ASSERT_FALSE(saved.ok()) << id;
    EXPECT_EQ(saved.error(), "Memory too large: " + std::to_string(size) + " bytes, at most " +
                                 std::to_string(kMaxMemoryJsonBytes));
  }
  // The old file, the file list and the activity log are all unchanged after both refusals.
  EXPECT_EQ(file_bytes(file), before);
  EXPECT_FALSE(fs::exists(data() / "memories" / "bigger.enc"));
  EXPECT_EQ(list_memory_files().size(), 1u);
  EXPECT_EQ(load_activity().value().size(), entries);
}

TEST_F(MemoryStoreTest, AFileLargerThanAnyMemoryIsSkippedUnreadAndStoringGoesOn) {
  ASSERT_TRUE(save_memory(make_memory("a", MemoryKind::Evidence, "2024-06-02")).ok());
  ASSERT_TRUE(save_memory(make_memory("b", MemoryKind::Snapshot, "2024-06-01")).ok());
  // Sparse files: just past the bound, and several gigabytes that reading whole would need as
  // much memory for.
  for (const std::uintmax_t size : {std::uintmax_t{kMaxMemoryFileBytes} + 1,
                                    std::uintmax_t{3} << 30}) {
    SCOPED_TRACE(size);
    const fs::path huge = data() / "memories" / "huge.enc";
    {
      // One byte is written and the stream closes at the brace; resize_file then extends the file
      // sparsely to the target size.
      std::ofstream(huge).put('{');
    }
    fs::resize_file(huge, size);
    const std::string too_large = "Cannot read memories/huge.enc: File too large (" +
                                  std::to_string(size) + " bytes, at most " +
                                  std::to_string(kMaxMemoryFileBytes) + ")";

    // As after unlocking: the others are listed, the big one named once.
    lock();
    unlock();
    records_.clear();
    EXPECT_EQ(ids_of(list_memories()), (std::vector<std::string>{"a", "b"}));
    auto warns = records_at(log::Level::Warn);
    ASSERT_EQ(warns.size(), 1u);
    // The warning wraps the read error, which states the file's size and the bound, so the file is
    // refused by its size without being read.
    EXPECT_EQ(warns[0].message, "Skip corrupt memory huge.enc: " + too_large);
    auto loaded = load_memory("huge");
    ASSERT_FALSE(loaded.ok());
    // Loading it directly gives the same size error, without the skip prefix.
    EXPECT_EQ(loaded.error(), too_large);

    // Storing still works, and the next listing skips the file the same way.
    ASSERT_TRUE(save_memory(make_memory("c", MemoryKind::Evidence, "2024-06-03")).ok());
    records_.clear();
    EXPECT_EQ(ids_of(list_memories()), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(records_at(log::Level::Warn).size(), 1u);
    EXPECT_EQ(fs::file_size(huge), size) << "the file stays as it was";
    // Both files are removed, so the next size starts again from only a and b.
    fs::remove(huge);
    fs::remove(data() / "memories" / "c.enc");
  }
}

TEST_F(MemoryStoreTest, MissingFileNamesItInTheError) {
  auto loaded = load_memory("absent");
  ASSERT_FALSE(loaded.ok());
  // The error names the path relative to the data folder, with the .enc suffix added to the id.
  EXPECT_EQ(loaded.error().rfind("Cannot read memories/absent.enc: ", 0), 0u) << loaded.error();
}

}  // namespace
}  // namespace kw::vault
