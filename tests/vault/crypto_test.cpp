// The legacy RAND_METHOD hook is the one way to make the system random source fail on demand.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "support/test_env.h"
#include "vault/crypto.h"

namespace kw::vault {
namespace {

// Reads the whole file in binary so fixture bytes compare exactly, including any trailing newline.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path fixture(const char* name) {
  return test::source_dir() / "tests" / "vault" / "fixtures" / name;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Fills the key with first, first + 1, … first + 31, each wrapping modulo 256, so different
// starting bytes give different keys; for example key_from(0) holds 0 to 31.
VaultKey key_from(std::uint8_t first) {
  std::uint8_t raw[32];
  for (int i = 0; i < 32; ++i) raw[i] = static_cast<std::uint8_t>(first + i);
  return VaultKey(raw);
}

// Sixteen bytes, dereferenced unchecked because the literal is fixed hex; the round-trip test
// checks that it is written back as this same lowercase text.
const Bytes kSalt = *hex_decode("00112233445566778899aabbccddeeff");

// ---- known answers ----------------------------------------------------------------------------

TEST(KeyDerivation, Rfc9106Argon2idVectorThroughOurCall) {
  // RFC 9106 section 5.3: Argon2id v0x13, 32 KiB, 3 passes, 4 lanes, with secret and data.
  const std::string password(32, '\x01');
  const Bytes salt(16, 0x02);
  const std::string secret(8, '\x03');
  const std::string ad(12, '\x04');
  std::uint8_t out[32];
  // Calls detail::argon2id directly, because derive_key takes only a passphrase and a salt. The
  // secret and associated data are covered only here, and any swapped argument would change the
  // 32-byte result.
  ASSERT_TRUE(detail::argon2id({32, 3, 4}, password, salt.data(), salt.size(), secret, ad, out,
                               sizeof out)
                  .ok());
  EXPECT_EQ(hex_encode(out, sizeof out),
            "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(KeyDerivation, VaultParametersMatchAnIndependentArgon2id) {
  std::string expected = slurp(fixture("argon2id_vault_params.txt"));
  // The fixture holds 64 hex digits and one newline; the size check stops on a file with a CRLF
  // ending before pop_back could leave a stray character.
  ASSERT_EQ(expected.size(), 65u);
  expected.pop_back();  // newline
  auto key = derive_key("correct horse battery staple", kSalt);
  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(hex_encode(key->data(), key->size()), expected);

  // Derivation is repeatable for the same input, and changing the case of one letter gives a
  // different key.
  auto again = derive_key("correct horse battery staple", kSalt);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(hex_encode(again->data(), 32), expected);
  auto other_case = derive_key("Correct horse battery staple", kSalt);
  ASSERT_TRUE(other_case.ok());
  EXPECT_NE(hex_encode(other_case->data(), 32), expected);
}

TEST(KeyDerivation, SaltLengthLimits) {
  struct Case {
    std::size_t len;
    std::string error_prefix;  // empty: derivation succeeds
  } cases[] = {
      {0, "Salt encoding error: "},
      {2, "Salt encoding error: "},
      {49, "Salt encoding error: "},
      // Fits the text form but is below Argon2's own minimum of 8 bytes.
      {3, "Key derivation error: "},
      {8, ""},
      {48, ""},
  };
  // The rows place the salt-encoding limits between 2 and 3 bytes and between 48 and 49 bytes.
  // Argon2 refuses 3 bytes later, so that row fails with a different prefix.
  for (const auto& c : cases) {
    auto r = derive_key("pass", Bytes(c.len, 0x5a));
    if (c.error_prefix.empty()) {
      EXPECT_TRUE(r.ok()) << c.len << ": " << r.error();
    } else {
      ASSERT_FALSE(r.ok()) << c.len;
      EXPECT_EQ(r.error().rfind(c.error_prefix, 0), 0u) << c.len << ": " << r.error();
    }
  }
}

TEST(Envelope, OpensAnEnvelopeSealedByAnIndependentImplementation) {
  auto env = envelope_from_json(slurp(fixture("independent_envelope.enc")));
  ASSERT_TRUE(env.ok()) << env.error();
  // key_from(0) must be the key the fixture was sealed with, so this checks the cipher, nonce size
  // and tag layout against code outside this program.
  auto plain = decrypt_envelope(key_from(0), *env);
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(text_of(*plain), slurp(fixture("independent_plaintext.bin")));
  // The salt field is carried, never consulted.
  env->salt = "not even hex";
  EXPECT_TRUE(decrypt_envelope(key_from(0), *env).ok());
}

// ---- sealing and opening ----------------------------------------------------------------------

TEST(Envelope, RoundTripsAcrossSizesWithFreshNonces) {
  const VaultKey key = key_from(7);
  std::mt19937 rng(3);
  // Sizes straddle the 16-byte tag and the 3-byte base64 groups, up to 1 MiB. Each plaintext is
  // sealed twice to show that the nonce, and so the ciphertext, differs every time.
  for (std::size_t n : {0u, 1u, 2u, 3u, 15u, 16u, 17u, 1000u, 1u << 20}) {
    std::string plain(n, '\0');
    for (auto& ch : plain) ch = static_cast<char>(rng());
    auto a = encrypt_envelope(key, plain, kSalt);
    auto b = encrypt_envelope(key, plain, kSalt);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->salt, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(a->salt, b->salt);
    // 24 hex digits, that is a 12-byte nonce.
    EXPECT_EQ(a->nonce.size(), 24u);
    EXPECT_NE(a->nonce, b->nonce) << n;
    EXPECT_NE(a->ciphertext, b->ciphertext) << n;
    // The ciphertext is base64 of the plaintext plus a 16-byte tag. Traced: n = 3 gives 19 bytes
    // and (19 + 2) / 3 * 4 = 28 characters, and n = 0 gives 16 bytes and 24 characters.
    EXPECT_EQ(a->ciphertext.size(), (n + 16 + 2) / 3 * 4) << n;
    for (const auto* env : {&*a, &*b}) {
      auto opened = decrypt_envelope(key, *env);
      ASSERT_TRUE(opened.ok()) << n << ": " << opened.error();
      EXPECT_EQ(text_of(*opened), plain) << n;
    }
  }
}

TEST(Envelope, EmptyPlaintextIsJustTheTag) {
  auto env = encrypt_envelope(key_from(1), "", kSalt);
  ASSERT_TRUE(env.ok());
  // The 16 tag bytes are five whole 3-byte groups plus one byte, so the last group carries two
  // "=".
  EXPECT_EQ(env->ciphertext.size(), 24u);
  EXPECT_EQ(env->ciphertext.substr(22), "==");
  auto plain = decrypt_envelope(key_from(1), *env);
  ASSERT_TRUE(plain.ok());
  EXPECT_TRUE(plain->empty());
}

TEST(Envelope, CiphertextBrokenOverLinesOpensAlike) {
  auto env = encrypt_envelope(key_from(1), "a plaintext long enough to span several lines", kSalt);
  ASSERT_TRUE(env.ok());
  for (const char* brk : {"\n", "\r\n", "\r"}) {
    Envelope broken = *env;
    std::string text;
    // Breaking every 7 characters, which is not a multiple of 4, splits base64 groups across
    // lines; the leading break checks that a break at the very start is skipped too.
    for (std::size_t i = 0; i < env->ciphertext.size(); i += 7) {
      text += env->ciphertext.substr(i, 7) + brk;
    }
    broken.ciphertext = brk + text;
    auto plain = decrypt_envelope(key_from(1), broken);
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(text_of(*plain), "a plaintext long enough to span several lines");
  }
}

TEST(Envelope, WrongKeyLengthIsACipherInitError) {
  const std::uint8_t raw[33] = {};
  // Any key length other than 32 is refused when the cipher is set up, and the same holds when
  // opening. The 33-byte zeroed buffer keeps every tested length within bounds.
  for (std::size_t len : {0u, 16u, 31u, 33u}) {
    auto sealed = encrypt_envelope(raw, len, "x", kSalt);
    ASSERT_FALSE(sealed.ok());
    EXPECT_EQ(sealed.error().rfind("Cipher init error: ", 0), 0u) << sealed.error();
  }
  auto env = encrypt_envelope(key_from(1), "x", kSalt);
  ASSERT_TRUE(env.ok());
  auto opened = decrypt_envelope(raw, 31, *env);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().rfind("Cipher init error: ", 0), 0u) << opened.error();
}

// A RAND_METHOD whose every draw fails.
int failing_bytes(unsigned char*, int) { return 0; }
// Reports the source as not seeded, matching failing_bytes, which reports every draw as failed.
int failing_status() { return 0; }
// Fields in OpenSSL's RAND_METHOD order: seed, bytes, cleanup, add, pseudorand, status; both
// byte-drawing slots fail.
RAND_METHOD kFailingRand = {nullptr, failing_bytes, nullptr, nullptr, failing_bytes,
                            failing_status};

TEST(Envelope, RandomSourceFailureIsAnErrorNeverAFixedNonce) {
  ASSERT_EQ(RAND_set_rand_method(&kFailingRand), 1);
  auto env = encrypt_envelope(key_from(1), "secret", kSalt);
  // Restores the default method before any assertion, so a failing ASSERT cannot leave every later
  // test without random bytes.
  RAND_set_rand_method(nullptr);
  ASSERT_FALSE(env.ok());
  EXPECT_EQ(env.error(), "Encryption error: random source failure");
  // Once the default source is back, sealing works again.
  EXPECT_TRUE(encrypt_envelope(key_from(1), "secret", kSalt).ok());
}

// Every way a field can fail to decode, one row each.
TEST(Envelope, DecodeFailures) {
  // The rows show the check order. Nonce text must be even-length hex with no sign or non-ASCII
  // digit, and 22 or 26 digits decode but fail afterwards on length. A bad character inside a
  // whole base64 group ("AAA*A") is reported before the length, but a short last group ("AAAA*")
  // is a length error before its characters are checked.
  const VaultKey key = key_from(9);
  auto good = encrypt_envelope(key, "hello, vault", kSalt);
  ASSERT_TRUE(good.ok());
  struct Case {
    const char* what;
    std::string nonce;       // empty: keep the good one
    std::string ciphertext;  // "-": keep the good one
    std::string error;       // exact, or a prefix when it ends with ": "
  } cases[] = {
      {"nonce of 23 digits", good->nonce.substr(0, 23), "-", "Nonce decode error: Odd hex length"},
      {"nonce with a non-digit", "0g" + good->nonce.substr(2), "-",
       "Nonce decode error: Hex error: invalid digit found in string"},
      {"nonce with a sign", "+1" + good->nonce.substr(2), "-",
       "Nonce decode error: Hex error: invalid digit found in string"},
      {"nonce beyond ASCII", "\xc3\xa9" + good->nonce.substr(2), "-",
       "Nonce decode error: Hex error: invalid digit found in string"},
      {"nonce of 22 digits", good->nonce.substr(0, 22), "-", "Nonce decode error: "},
      {"nonce of 26 digits", good->nonce + "00", "-", "Nonce decode error: "},
      {"ciphertext of 21 characters", "", good->ciphertext.substr(0, 21),
       "Ciphertext decode error: Invalid base64 length"},
      {"ciphertext with an asterisk", "", "*" + good->ciphertext.substr(1),
       "Ciphertext decode error: Invalid base64 char: *"},
      {"ciphertext with byte 0xE9", "", "AAA\xe9" + good->ciphertext.substr(4),
       "Ciphertext decode error: Invalid base64 char: \xc3\xa9"},
      {"bad character before a short last group", "", "AAA*A",
       "Ciphertext decode error: Invalid base64 char: *"},
      {"short last group after whole ones", "", "AAAA*",
       "Ciphertext decode error: Invalid base64 length"},
      {"empty ciphertext", "", "", "Decryption error: authentication failed"},
      {"fewer bytes than a tag", "", "AAAAAAAAAAAAAAAAAAAA",
       "Decryption error: authentication failed"},
  };
  // Empty text and 20 "A" characters, which decode to 15 bytes, both reach decryption and fail as
  // an authentication error, so there is no separate too-short message.
  for (const auto& c : cases) {
    Envelope env = *good;
    if (!c.nonce.empty()) env.nonce = c.nonce;
    if (c.ciphertext != "-") env.ciphertext = c.ciphertext;
    auto r = decrypt_envelope(key, env);
    ASSERT_FALSE(r.ok()) << c.what;
    // An expected text ending in ": " is compared as a prefix because the rest comes from the hex
    // or cipher layer.
    if (c.error.size() >= 2 && c.error.substr(c.error.size() - 2) == ": ") {
      EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << c.what << ": " << r.error();
    } else {
      EXPECT_EQ(r.error(), c.error) << c.what;
    }
  }
}

// Whatever was changed, opening fails with one and the same text.
TEST(Envelope, TamperingFailsAuthentication) {
  auto key = derive_key("first passphrase", kSalt);
  auto other_key = derive_key("second passphrase", kSalt);
  ASSERT_TRUE(key.ok() && other_key.ok());
  auto good = encrypt_envelope(*key, "the vault id text", kSalt);
  ASSERT_TRUE(good.ok());
  // The sealed bytes are the ciphertext followed by a 16-byte tag. Here the 17-byte plaintext
  // gives 33 bytes, so index 16 is the last ciphertext byte and index 17 the first tag byte.
  const Bytes sealed = *base64_decode(good->ciphertext);
  auto with_bytes = [&](Bytes b) {
    Envelope e = *good;
    e.ciphertext = base64_encode(b.data(), b.size());
    return e;
  };
  auto flipped = [&](std::size_t at) {
    Bytes b = sealed;
    // Flips only the low bit of one byte, the smallest change that can be made.
    b[at] ^= 0x01;
    return with_bytes(b);
  };
  Envelope other_nonce = *good;
  // Swaps the first hex digit for another digit, so the nonce still decodes to the same length and
  // only authentication can catch it.
  other_nonce.nonce[0] = other_nonce.nonce[0] == '0' ? '1' : '0';
  Bytes shorter(sealed.begin(), sealed.end() - 1);
  Bytes longer = sealed;
  longer.push_back(0);

  struct Case {
    const char* what;
    const VaultKey* key;
    Envelope env;
  } cases[] = {
      {"key of another passphrase", &*other_key, *good},
      {"first ciphertext byte", &*key, flipped(0)},
      {"last ciphertext byte", &*key, flipped(sealed.size() - 17)},
      {"first tag byte", &*key, flipped(sealed.size() - 16)},
      {"last tag byte", &*key, flipped(sealed.size() - 1)},
      {"another nonce", &*key, other_nonce},
      {"one byte cut off", &*key, with_bytes(shorter)},
      {"one byte added", &*key, with_bytes(longer)},
  };
  // The untouched envelope opens, so each failure below comes from its own change.
  ASSERT_TRUE(decrypt_envelope(*key, *good).ok());
  for (const auto& c : cases) {
    auto r = decrypt_envelope(*c.key, c.env);
    ASSERT_FALSE(r.ok()) << c.what;
    // Every change gives the same message, so a caller cannot tell which part was altered.
    EXPECT_EQ(r.error(), "Decryption error: authentication failed") << c.what;
  }
}

// ---- codecs -----------------------------------------------------------------------------------

TEST(Hex, EncodeAndDecode) {
  // Encoding writes lowercase digits, while decoding accepts either case. Odd length is checked
  // first, which is why "abc" reports length and the two-byte "é" reports a bad digit. Signs and
  // spaces are refused.
  EXPECT_EQ(hex_encode(Bytes{0x0A, 0xFF}), "0aff");
  EXPECT_EQ(hex_encode(Bytes{}), "");
  struct Case {
    std::string text;
    bool ok;
    std::string result;  // the bytes, or the error
  } cases[] = {
      {"0A0b", true, "\x0a\x0b"},
      {"", true, ""},
      {"00ff7F", true, std::string("\x00\xff\x7f", 3)},
      {"abc", false, "Odd hex length"},
      {"\xc3\xa9", false, "Hex error: invalid digit found in string"},
      {"0g", false, "Hex error: invalid digit found in string"},
      {"+1", false, "Hex error: invalid digit found in string"},
      {" 1", false, "Hex error: invalid digit found in string"},
      {"00-1", false, "Hex error: invalid digit found in string"},
  };
  for (const auto& c : cases) {
    auto r = hex_decode(c.text);
    ASSERT_EQ(r.ok(), c.ok) << c.text;
    EXPECT_EQ(c.ok ? text_of(*r) : r.error(), c.result) << c.text;
  }
}

// Only CR and LF are skipped, so "Zm9\nvY" still has 5 significant characters and fails on length.
// "=" decodes as zero wherever it stands, and each "=" in the third or fourth place of a group
// drops one byte: "Zg=A" gives 2 bytes, "Zg==" gives 1, and "=m9v" gives 3. Padding may also
// appear mid-stream. A bad byte is reported as the character of its value, UTF-8 encoded.
TEST(Base64, DecodesTheLenientForm) {
  struct Case {
    std::string text;
    bool ok;
    std::string result;
  } cases[] = {
      {"", true, ""},
      {"Zg==", true, "f"},
      {"Zm8=", true, "fo"},
      {"Zm9vYmFy", true, "foobar"},
      {"Zm9v\r\nYmFy\n", true, "foobar"},
      {"\n\n", true, ""},
      // "=" counts as zero wherever it stands; only the third and fourth places drop bytes.
      {"Zg=A", true, std::string("f\0", 2)},
      {"=m9v", true, "\x02oo"},
      {"Zg==Zg==", true, "ff"},
      {"Zm9", false, "Invalid base64 length"},
      {"Zm9vY", false, "Invalid base64 length"},
      {"Zm9\nvY", false, "Invalid base64 length"},
      {"Zm 9v", false, "Invalid base64 char:  "},
      {"Zm-9", false, "Invalid base64 char: -"},
      {"Zm9\x80", false, "Invalid base64 char: \xc2\x80"},
      {"Zm9\xff", false, "Invalid base64 char: \xc3\xbf"},
  };
  for (const auto& c : cases) {
    auto r = base64_decode(c.text);
    ASSERT_EQ(r.ok(), c.ok) << c.text;
    EXPECT_EQ(c.ok ? text_of(*r) : r.error(), c.result) << c.text;
  }
}

TEST(Base64, MatchesOpenSslEncoderAndRoundTrips) {
  std::mt19937 rng(11);
  for (std::size_t n = 0; n < 200; ++n) {
    Bytes data(n);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    // EVP_EncodeBlock writes 4 * ceil(n / 3) characters plus a terminating NUL, hence the extra
    // byte and the resize to the length it returns. Sizes 0 to 199 cover every remainder modulo 3
    // many times.
    std::string theirs(4 * ((n + 2) / 3) + 1, '\0');
    int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(theirs.data()), data.data(),
                              static_cast<int>(n));
    theirs.resize(static_cast<std::size_t>(len));
    std::string ours = base64_encode(data.data(), data.size());
    ASSERT_EQ(ours, theirs) << n;
    auto back = base64_decode(ours);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(*back, data) << n;
  }
}

// ---- the key type -----------------------------------------------------------------------------

TEST(VaultKeyType, EveryCopyIsWipedWhenDestroyed) {
  // Building the copy with placement new into raw storage lets the test read the bytes left behind
  // after the destructor runs, which shows the copy's key bytes were zeroed. The original is
  // unaffected.
  alignas(VaultKey) unsigned char storage[sizeof(VaultKey)];
  const VaultKey original = key_from(0x41);
  auto* copy = new (storage) VaultKey(original);
  ASSERT_EQ(std::memcmp(copy->data(), original.data(), 32), 0);
  copy->~VaultKey();
  for (unsigned char b : storage) ASSERT_EQ(b, 0);

  // Copy assignment copies the key, and wipe() zeroes it without destroying the object.
  VaultKey assigned;
  assigned = original;
  EXPECT_EQ(std::memcmp(assigned.data(), original.data(), 32), 0);
  assigned.wipe();
  for (std::size_t i = 0; i < 32; ++i) ASSERT_EQ(assigned.data()[i], 0);
}

// ---- envelope JSON ----------------------------------------------------------------------------

TEST(EnvelopeJson, WritesCompactInFieldOrderAndReadsBothForms) {
  // Written compact with keys in salt, nonce, ciphertext order. Reading also accepts the array
  // form with white space around it, keys in any order and extra keys. "?" rows only require
  // failure, and a leading byte-order mark is refused.
  Envelope env{"00ff", "abcd", "Zm9v"};
  const std::string golden = R"({"salt":"00ff","nonce":"abcd","ciphertext":"Zm9v"})";
  EXPECT_EQ(envelope_to_json(env), golden);

  struct Case {
    std::string text;
    std::string error;  // empty: reads as env
  } cases[] = {
      {golden, ""},
      {R"( ["00ff","abcd","Zm9v"] )", ""},
      {R"({"ciphertext":"Zm9v","extra":[1],"nonce":"abcd","salt":"00ff"})", ""},
      {R"({"salt":"00ff","nonce":"abcd"})", "missing field `ciphertext` in struct Envelope"},
      {R"({"salt":"00ff","nonce":"abcd","nonce":"abcd","ciphertext":"Zm9v"})",
       "duplicate field `nonce`"},
      {R"(["00ff","abcd"])", "invalid length 2, expected struct Envelope with 3 elements"},
      {R"({"salt":1,"nonce":"abcd","ciphertext":"Zm9v"})", "struct Envelope"},
      {R"(["00ff",2,"Zm9v"])", "struct Envelope with 3 elements"},
      {golden + "x", "?"},
      {"\xef\xbb\xbf" + golden, "byte-order mark"},
      {"\"text\"", "struct Envelope"},
  };
  for (const auto& c : cases) {
    auto r = envelope_from_json(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
      EXPECT_EQ(r->salt, env.salt);
      EXPECT_EQ(r->nonce, env.nonce);
      EXPECT_EQ(r->ciphertext, env.ciphertext);
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      if (c.error != "?") {
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
      }
    }
  }
}

// The direct reader takes only the plain form; everything else (refusals above all) is the
// full reader's, so every text reads exactly as the full reader reads it.
TEST(EnvelopeJson, DirectReaderTakesOnlyThePlainFormAndChangesNoResult) {
  // The direct pass returns a value only for a plain object with exactly the three string keys in
  // any order, simple white space, and escape-free printable ASCII values; for anything else it
  // returns nothing and the full reader decides. The loop shows that envelope_from_json always
  // matches the full reader, error text included, and that the direct pass agrees whenever it
  // reads.
  const std::string golden = R"({"salt":"00ff","nonce":"abcd","ciphertext":"Zm9v"})";
  struct Case {
    const char* what;
    std::string text;
    bool direct;  // read by the direct pass
  } cases[] = {
      {"as written", golden, true},
      {"white space between every token", " {\n\t\"salt\" : \"00ff\" ,\r\n \"nonce\":\"abcd\", \"ciphertext\" :\"Zm9v\" }\n ", true},
      {"keys in another order", R"({"ciphertext":"Zm9v","salt":"00ff","nonce":"abcd"})", true},
      {"empty values", R"({"salt":"","nonce":"","ciphertext":""})", true},
      // Read by the full reader alone.
      {"array form", R"(["00ff","abcd","Zm9v"])", false},
      {"escape in a value", R"({"salt":"00\u0066f","nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"escaped slash", R"({"salt":"00ff","nonce":"abcd","ciphertext":"Zm9v\/"})", false},
      {"escape in a key", R"({"s\u0061lt":"00ff","nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"another key", R"({"salt":"00ff","nonce":"abcd","ciphertext":"Zm9v","x":1})", false},
      {"text beyond ASCII", "{\"salt\":\"\xc3\xa9\",\"nonce\":\"abcd\",\"ciphertext\":\"Zm9v\"}", false},
      {"DEL in a value", "{\"salt\":\"0\x7f\",\"nonce\":\"abcd\",\"ciphertext\":\"Zm9v\"}", false},
      // Refusals: each gives the full reader's error.
      {"empty", "", false},
      {"white space only", " \n", false},
      {"byte-order mark", "\xef\xbb\xbf" + golden, false},
      {"text after the object", golden + "x", false},
      {"second object", golden + golden, false},
      {"form feed as white space", "\f" + golden, false},
      {"key given twice", R"({"salt":"00ff","salt":"00ff","ciphertext":"Zm9v"})", false},
      {"value given twice", R"({"salt":"00ff","nonce":"abcd","nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"missing key", R"({"salt":"00ff","nonce":"abcd"})", false},
      {"comma after the last", R"({"salt":"00ff","nonce":"abcd","ciphertext":"Zm9v",})", false},
      {"missing comma", R"({"salt":"00ff" "nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"missing colon", R"({"salt" "00ff","nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"number value", R"({"salt":1,"nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"null value", R"({"salt":null,"nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"object value", R"({"salt":{},"nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"control character in a value", "{\"salt\":\"0\x01\",\"nonce\":\"abcd\",\"ciphertext\":\"Zm9v\"}", false},
      {"NUL in a value", std::string("{\"salt\":\"0\0\",\"nonce\":\"abcd\",\"ciphertext\":\"Zm9v\"}", 48), false},
      {"unterminated value", R"({"salt":"00ff,"nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"unterminated object", R"({"salt":"00ff","nonce":"abcd","ciphertext":"Zm9v")", false},
      {"single quotes", R"({'salt':'00ff','nonce':'abcd','ciphertext':'Zm9v'})", false},
      {"bad escape", R"({"salt":"\q","nonce":"abcd","ciphertext":"Zm9v"})", false},
      {"invalid UTF-8", "{\"salt\":\"\xe9\",\"nonce\":\"abcd\",\"ciphertext\":\"Zm9v\"}", false},
      {"not an object", "\"text\"", false},
      {"array too short", R"(["00ff","abcd"])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto direct = detail::read_envelope_direct(c.text);
    const auto full = detail::read_envelope_full(c.text);
    const auto read = envelope_from_json(c.text);
    // Checks that each text takes the intended path, so a direct pass that reads too much or too
    // little is caught even when the results agree.
    EXPECT_EQ(direct.has_value(), c.direct);
    ASSERT_EQ(read.ok(), full.ok());
    if (!full.ok()) {
      EXPECT_EQ(read.error(), full.error());
      EXPECT_FALSE(full.error().empty());
      continue;
    }
    EXPECT_EQ(read->salt, full->salt);
    EXPECT_EQ(read->nonce, full->nonce);
    EXPECT_EQ(read->ciphertext, full->ciphertext);
    if (direct) {
      EXPECT_EQ(direct->salt, full->salt);
      EXPECT_EQ(direct->nonce, full->nonce);
      EXPECT_EQ(direct->ciphertext, full->ciphertext);
    }
  }
}

}  // namespace
}  // namespace kw::vault
