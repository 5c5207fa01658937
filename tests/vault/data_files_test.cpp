/*
 * These tests cover the vault's on-disk layer: where the data folder is, the vault.json record,
 * envelope files, and sealed writes and reads that encrypt under the session key and the record's
 * salt. The fixture clears the session key before and after each test, so every test starts
 * locked. It also points dir at the .keepwell folder under the test home, and each test builds its
 * own files there. The helpers read whole files, plant raw bytes and read permission bits, so
 * tests can compare exact bytes and modes. The sealed tests write the vault record and store a key
 * before they seal anything.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "common/files.h"
#include "support/test_env.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  // Binary mode keeps the bytes exactly as stored, with no newline translation, so golden
  // comparisons hold byte for byte.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, std::string_view bytes) {
  // Parent folders are made first so a test can plant a file where the code under test has not yet
  // made its folder.
  fs::create_directories(p.parent_path());
  // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
  // disk before the next line reads them.
  std::ofstream(p, std::ios::binary) << bytes;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // The mask drops the file-type bits and keeps only permission bits, so results compare directly
  // with 0600 or 0700.
  return st.st_mode & 07777;
}

// rfind starting at position 0 can only match at the very start, which makes this a prefix test.
bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// The 32 hex digits decode evenly, so sealing with this salt gets past hex decoding.
const char* kSaltHex = "00112233445566778899aabbccddeeff";

VaultKey fixed_key(std::uint8_t first = 1) {
  std::uint8_t raw[32];
  // Byte i is first + i: the default gives 1..32 and fixed_key(2) gives 2..33, so the two keys
  // differ in every byte.
  for (int i = 0; i < 32; ++i) raw[i] = static_cast<std::uint8_t>(first + i);
  return VaultKey(raw);
}

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session key is process-wide state, so it is reset here and again in TearDown to stop an
    // unlocked vault leaking between tests.
    reset_session_key_for_test();
    dir = test::home_dir() / ".keepwell";
  }
  void TearDown() override { reset_session_key_for_test(); }

  void make_vault_record(std::string salt = kSaltHex) {
    // The folder is created here because write_vault_meta does not create it (see the
    // write-failure test).
    fs::create_directories(dir);
    VaultMeta meta{1, std::move(salt), "2026-03-01T10:00:00+00:00",
                   "9b2f3c1e-4d5a-4e6f-8a7b-0c1d2e3f4a5b"};
    ASSERT_TRUE(write_vault_meta(meta).ok());
  }

  fs::path dir;
};

// data_folder() reads USERPROFILE on every call. Setting it moves the folder at once, and an empty
// value yields the relative path .keepwell.
TEST_F(DataFiles, DataFolderFollowsTheProfileFolderAtEveryCall) {
  EXPECT_EQ(data_folder(), dir);
  ::setenv("USERPROFILE", (test::temp_root() / "elsewhere").c_str(), 1);
  EXPECT_EQ(data_folder(), test::temp_root() / "elsewhere" / ".keepwell");
  ::setenv("USERPROFILE", "", 1);
  EXPECT_EQ(data_folder(), fs::path(".keepwell"));
}

// ---- vault.json ---------------------------------------------------------------------------

TEST_F(DataFiles, VaultRecordGoldenBytesAndRoundTrip) {
  make_vault_record();
  const fs::path file = dir / "vault.json";
  // Golden bytes: two-space indent, fields in the order version, salt, created_at, vault_id, and
  // no trailing newline.
  EXPECT_EQ(slurp(file),
            "{\n"
            "  \"version\": 1,\n"
            "  \"salt\": \"00112233445566778899aabbccddeeff\",\n"
            "  \"created_at\": \"2026-03-01T10:00:00+00:00\",\n"
            "  \"vault_id\": \"9b2f3c1e-4d5a-4e6f-8a7b-0c1d2e3f4a5b\"\n"
            "}");
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_TRUE(vault_exists());
  auto meta = read_vault_meta();
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta->version, 1u);
  EXPECT_EQ(meta->salt, kSaltHex);
  EXPECT_EQ(meta->created_at, "2026-03-01T10:00:00+00:00");
  EXPECT_EQ(meta->vault_id, "9b2f3c1e-4d5a-4e6f-8a7b-0c1d2e3f4a5b");
}

TEST_F(DataFiles, VaultRecordWriteFailures) {
  // No data folder yet: creating it is the caller's step.
  auto s = write_vault_meta(VaultMeta{1, kSaltHex, "t", "id"});
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(starts_with(s.error(), "Write error: ")) << s.error();
  fs::create_directories(dir);
  // The salt is not valid UTF-8, so serializing fails before any file is opened, and no partial
  // vault.json is left.
  s = write_vault_meta(VaultMeta{1, "\xff", "t", "id"});
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(starts_with(s.error(), "Serialize error: ")) << s.error();
  EXPECT_FALSE(fs::exists(dir / "vault.json"));
}

TEST_F(DataFiles, VaultRecordReader) {
  // The reader accepts a compact object or a four-element array in field order. It ignores extra
  // keys and takes any version that fits in 32 bits. It rejects a byte-order mark, trailing text,
  // duplicate keys and wrong types.
  const std::string good =
      R"({"version":1,"salt":"00ff","created_at":"2026-01-01T00:00:00+00:00","vault_id":"v"})";
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: reads; otherwise the error must contain it
  } cases[] = {
      {"compact object", good, ""},
      {"array of one", R"(["1"])", "Invalid vault.json: invalid length 1"},
      {"array of four", R"([7,"00ff","2026-01-01T00:00:00+00:00","v"])", ""},
      {"other version and an extra key",
       R"({"extra":{"a":[1,2]},"version":2,"salt":"00ff","created_at":"c","vault_id":"v"})", ""},
      {"largest version", R"({"version":4294967295,"salt":"","created_at":"","vault_id":""})",
       ""},
      {"white space after it", good + "\n\t \r\n", ""},
      {"missing vault_id", R"({"version":1,"salt":"00ff","created_at":"c"})",
       "Invalid vault.json: missing field `vault_id` in struct VaultMeta"},
      {"key given twice", R"({"version":1,"salt":"a","salt":"b","created_at":"c","vault_id":"v"})",
       "Invalid vault.json: duplicate field `salt`"},
      {"byte-order mark", "\xef\xbb\xbf" + good, "Invalid vault.json: "},
      {"trailing text", good + " {}", "Invalid vault.json: "},
      {"version as text", R"({"version":"1","salt":"a","created_at":"c","vault_id":"v"})",
       "in struct VaultMeta"},
      {"negative version", R"({"version":-1,"salt":"a","created_at":"c","vault_id":"v"})",
       "in struct VaultMeta"},
      {"version beyond 32 bits",
       R"({"version":4294967296,"salt":"a","created_at":"c","vault_id":"v"})",
       "in struct VaultMeta"},
      {"fractional version", R"({"version":1.0,"salt":"a","created_at":"c","vault_id":"v"})",
       "in struct VaultMeta"},
      {"salt as a number", R"({"version":1,"salt":5,"created_at":"c","vault_id":"v"})",
       "in struct VaultMeta"},
      {"wrong type in the array form", R"([1,"a",null,"v"])", "struct VaultMeta with 4 elements"},
      {"not an object", "42", "Invalid vault.json: invalid type: integer `42`"},
      {"empty file", "", "Invalid vault.json: "},
      {"not UTF-8", "{\"version\":1,\"salt\":\"\xff\"}", "Cannot read vault.json: "},
  };
  // Every case overwrites the same file, so each read sees only that case's bytes.
  for (const auto& c : cases) {
    put(dir / "vault.json", c.text);
    auto r = read_vault_meta();
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.what << ": " << r.error();
    } else {
      ASSERT_FALSE(r.ok()) << c.what;
      EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.error();
      EXPECT_TRUE(starts_with(r.error(), "Invalid vault.json: ") ||
                  starts_with(r.error(), "Cannot read vault.json: "))
          << r.error();
    }
  }
}

TEST_F(DataFiles, VaultPresenceFollowsAnythingNamedVaultJson) {
  EXPECT_FALSE(vault_exists());
  auto missing = read_vault_meta();
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(starts_with(missing.error(), "Cannot read vault.json: No such file"))
      << missing.error();

  // vault_exists checks only that the name exists, so a folder counts as a vault even though
  // reading it fails.
  fs::create_directories(dir / "vault.json");
  EXPECT_TRUE(vault_exists());
  auto folder = read_vault_meta();
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(starts_with(folder.error(), "Cannot read vault.json: ")) << folder.error();
}

// ---- envelope files -----------------------------------------------------------------------

TEST_F(DataFiles, EnvelopeFileGoldenBytesPrivateModesAndMissingFolders) {
  const Envelope env{kSaltHex, "a0a1a2a3a4a5a6a7a8a9aaab", "Zm9vYmFy"};
  // The data folder does not exist yet: write_envelope, unlike write_vault_meta, creates the
  // folders it needs with mode 0700.
  ASSERT_FALSE(fs::exists(dir));
  ASSERT_TRUE(write_envelope("memories/mem_1_2.enc", env).ok());
  const fs::path file = dir / "memories" / "mem_1_2.enc";
  // Envelopes are compact JSON, fields in the order salt, nonce, ciphertext, with no newline.
  EXPECT_EQ(slurp(file),
            R"({"salt":"00112233445566778899aabbccddeeff","nonce":"a0a1a2a3a4a5a6a7a8a9aaab",)"
            R"("ciphertext":"Zm9vYmFy"})");
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "memories"), 0700u);

  auto back = read_envelope("memories/mem_1_2.enc");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->salt, env.salt);
  EXPECT_EQ(back->nonce, env.nonce);
  EXPECT_EQ(back->ciphertext, env.ciphertext);
}

// The old file is replaced, never rewritten in place: a second name for the old file keeps
// the old bytes, and no temporary file is left behind.
TEST_F(DataFiles, EnvelopeWriteReplacesTheFileWhole) {
  ASSERT_TRUE(write_envelope("profile.enc", Envelope{"00", "11", "old="}).ok());
  // A hard link shares the file's storage. If the write changed the file in place, old-name would
  // show the new bytes too.
  fs::create_hard_link(dir / "profile.enc", test::work_dir() / "old-name");
  ASSERT_TRUE(write_envelope("profile.enc", Envelope{"00", "11", "new="}).ok());
  EXPECT_NE(slurp(dir / "profile.enc").find("new="), std::string::npos);
  EXPECT_NE(slurp(test::work_dir() / "old-name").find("old="), std::string::npos);
  int entries = 0;
  // The link lives outside dir, so one entry here proves no temporary file is left beside
  // profile.enc.
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(DataFiles, EnvelopeWriteFailures) {
  const Envelope env{"00", "11", "Zm9v"};
  // A plain file where the memories folder should go makes folder creation fail before any write.
  put(dir / "memories", "a file where the folder should be");
  auto s = write_envelope("memories/x.enc", env);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(starts_with(s.error(), "Dir create error: ")) << s.error();

  // A folder under the target name makes the file write itself fail.
  fs::create_directories(dir / "activity.enc");
  s = write_envelope("activity.enc", env);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(starts_with(s.error(), "Write error: ")) << s.error();

  // A lone 0xC3 byte is not valid UTF-8, so serialization fails and profile.enc is never created.
  s = write_envelope("profile.enc", Envelope{"00", "\xc3", "Zm9v"});
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(starts_with(s.error(), "Serialize error: ")) << s.error();
  EXPECT_FALSE(fs::exists(dir / "profile.enc"));
}

TEST_F(DataFiles, EnvelopeFileReader) {
  // Unlike the vault.json table, errors here are checked as prefixes, so the file name in each
  // message must match exactly.
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // empty: reads
  } cases[] = {
      {"object", R"({"salt":"00","nonce":"11","ciphertext":"Zm9v"})", ""},
      {"array form with white space", " [\"00\", \"11\", \"Zm9v\"]\n", ""},
      {"not UTF-8", "{\"salt\":\"\xe9\"}", "Cannot read profile.enc: "},
      {"not JSON", "salt=00", "Invalid envelope profile.enc: "},
      {"missing key", R"({"salt":"00","nonce":"11"})",
       "Invalid envelope profile.enc: missing field `ciphertext` in struct Envelope"},
  };
  for (const auto& c : cases) {
    put(dir / "profile.enc", c.bytes);
    auto r = read_envelope("profile.enc");
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
      EXPECT_EQ(r->ciphertext, "Zm9v");
    } else {
      ASSERT_FALSE(r.ok()) << c.what;
      EXPECT_TRUE(starts_with(r.error(), c.error)) << c.what << ": " << r.error();
    }
  }
  // A missing file gives a read error naming the file, not a parse error.
  auto missing = read_envelope("sharing.enc");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(starts_with(missing.error(), "Cannot read sharing.enc: No such file"))
      << missing.error();
}

// ---- sealed write and read ------------------------------------------------------------------

TEST_F(DataFiles, SealedWriteAndReadRoundTripUnderTheVaultSalt) {
  make_vault_record();
  ASSERT_TRUE(store_session_key(fixed_key()).ok());
  ASSERT_TRUE(sealed_write("memories/m1.enc", R"({"title":"Zoë"})").ok());
  auto env = read_envelope("memories/m1.enc");
  ASSERT_TRUE(env.ok());
  // sealed_write takes its salt from vault.json, so the envelope carries the record's salt.
  EXPECT_EQ(env->salt, kSaltHex);

  // The flag starts true so the test shows a successful read clears it.
  bool read_failed = true;
  auto r = sealed_read("memories/m1.enc", &read_failed);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(read_failed);
  EXPECT_EQ(std::string(r->plaintext.begin(), r->plaintext.end()), R"({"title":"Zoë"})");
}

TEST_F(DataFiles, SealedWriteStopsAtTheFirstFailingStep) {
  // Locked: nothing is written.
  make_vault_record();
  // The lock check comes first: with no key, nothing is read or written.
  auto s = sealed_write("profile.enc", "{}");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Vault is locked");
  EXPECT_FALSE(fs::exists(dir / "profile.enc"));

  ASSERT_TRUE(store_session_key(fixed_key()).ok());
  // "abc" has odd length, so hex decoding of the salt fails after the key check passes.
  make_vault_record("abc");
  s = sealed_write("profile.enc", "{}");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Odd hex length");

  // With the record gone, sealed_write stops at reading vault.json and still writes no file.
  fs::remove(dir / "vault.json");
  s = sealed_write("profile.enc", "{}");
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(starts_with(s.error(), "Cannot read vault.json: ")) << s.error();
  EXPECT_FALSE(fs::exists(dir / "profile.enc"));
}

TEST_F(DataFiles, SealedReadTellsReadFailuresApart) {
  make_vault_record();
  bool read_failed = true;
  // Locked fails before any file is touched, so read_failed is cleared even though it was preset
  // true.
  auto locked = sealed_read("profile.enc", &read_failed);
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error(), "Vault is locked");
  EXPECT_FALSE(read_failed);

  ASSERT_TRUE(store_session_key(fixed_key()).ok());
  auto missing = sealed_read("sharing.enc", &read_failed);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(starts_with(missing.error(), "Cannot read sharing.enc: ")) << missing.error();
  EXPECT_TRUE(read_failed);

  // "[]" is valid JSON but not an envelope. Parse failures count as read failures, as a missing
  // file does.
  put(dir / "sharing.enc", "[]");
  // Preset false so the test shows the call sets the flag rather than leaving it.
  read_failed = false;
  auto not_envelope = sealed_read("sharing.enc", &read_failed);
  ASSERT_FALSE(not_envelope.ok());
  EXPECT_TRUE(starts_with(not_envelope.error(), "Invalid envelope sharing.enc: "));
  EXPECT_TRUE(read_failed);

  // Sealed under another key: the file was read, opening failed.
  ASSERT_TRUE(sealed_write("sharing.enc", "[]").ok());
  // Key 2 differs from the sealing key, so authentication fails after a good read, and read_failed
  // stays false.
  ASSERT_TRUE(store_session_key(fixed_key(2)).ok());
  read_failed = true;
  auto other_key = sealed_read("sharing.enc", &read_failed);
  ASSERT_FALSE(other_key.ok());
  EXPECT_EQ(other_key.error(), "Decryption error: authentication failed");
  EXPECT_FALSE(read_failed);
}

}  // namespace
}  // namespace kw::vault
