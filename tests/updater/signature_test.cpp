/*
 * Checks the publisher-signature check from both sides. verify_signed_bytes and
 * parse_ed25519_public_key are tested against builds that PublisherKey signs in memory, and the
 * sign-release script is tested against verify_signed_file through real files. Signed bytes are
 * the payload, then the signature, then kSignatureMagic, so each corruption below targets one of
 * those regions. Failures are told apart only by their error text. A missing or broken trailer
 * reads as unsigned, while a trailer that parses but does not fit the payload or key reads as a
 * mismatch.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <string>

#include "common/files.h"
#include "platform/signature.h"
#include "updater/updater.h"
#include "updater_support.h"

namespace kw::platform {
namespace {

using kw::test::PublisherKey;

TEST(Signature, AcceptsOnlyAnIntactBuildSignedByTheTrustedKey) {
  PublisherKey publisher;
  PublisherKey stranger;
  const std::string payload = kw::test::build_bytes(5000);
  const std::string good = publisher.sign(payload);
  // The rejection cases below only mean something if an intact build verifies first.
  ASSERT_TRUE(verify_signed_bytes(good, publisher.public_hex()).ok());
  // An empty build signs and verifies like any other.
  EXPECT_TRUE(verify_signed_bytes(publisher.sign(""), publisher.public_hex()).ok());

  const std::string mismatch = "the publisher signature does not match the trusted key";
  const std::string unsigned_text = "the file carries no publisher signature";

  std::string flipped_payload = good;
  // Byte 10 lies inside the 5000-byte payload; flipping its low bit leaves the trailer intact, so
  // the signature no longer fits.
  flipped_payload[10] ^= 1;
  std::string flipped_signature = good;
  // payload.size() + 5 is the sixth byte of the signature, just past the payload.
  flipped_signature[payload.size() + 5] ^= 1;
  // Inserts one byte between payload and signature: the trailer still parses, but it now covers
  // 5001 bytes that were never signed.
  std::string appended = good.substr(0, payload.size()) + "x" + good.substr(payload.size());
  // Dropping the first byte shortens the payload while the trailer stays at the end, so this reads
  // as a mismatch rather than as unsigned.
  const std::string truncated = good.substr(1);

  struct Case {
    const char* name;
    std::string bytes;
    std::string key;
    std::string want;
  };
  // The trailer-room case has the magic at the end but only ten bytes before it, too few for an
  // Ed25519 signature, so it counts as unsigned; cutting the last byte breaks the magic itself,
  // with the same result.
  const Case cases[] = {
      {"other signer", stranger.sign(payload), publisher.public_hex(), mismatch},
      {"payload changed", flipped_payload, publisher.public_hex(), mismatch},
      {"signature changed", flipped_signature, publisher.public_hex(), mismatch},
      {"byte added", appended, publisher.public_hex(), mismatch},
      {"first byte cut", truncated, publisher.public_hex(), mismatch},
      {"unsigned", payload, publisher.public_hex(), unsigned_text},
      {"trailer without room for a signature",
       std::string(10, 'x') + std::string(kSignatureMagic), publisher.public_hex(),
       unsigned_text},
      {"empty", "", publisher.public_hex(), unsigned_text},
      {"magic cut", good.substr(0, good.size() - 1), publisher.public_hex(), unsigned_text},
  };
  for (const auto& c : cases) {
    Status s = verify_signed_bytes(c.bytes, c.key);
    // ASSERT stops at the first case that wrongly verifies, so the error text is only read from a
    // real failure; the case name labels the message.
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.error(), c.want) << c.name;
  }
}

TEST(Signature, ReadsTheTrustedKeyAsHexOrPem) {
  PublisherKey publisher;
  const std::string hex = publisher.public_hex();
  auto raw = parse_ed25519_public_key(hex);
  ASSERT_TRUE(raw.ok()) << raw.error();
  // Round trip: the parsed raw bytes, re-encoded by to_hex, give back the same lowercase hex.
  EXPECT_EQ(kw::test::to_hex(*raw), hex);

  std::string upper = hex;
  // The cast to unsigned char keeps toupper defined for bytes above 127; the key must parse with
  // uppercase digits and with surrounding whitespace.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(parse_ed25519_public_key(upper).ok());
  EXPECT_TRUE(parse_ed25519_public_key("  " + hex + "\n").ok());

  // The PEM form, as "openssl pkey -pubout" writes it.
  auto from_pem = parse_ed25519_public_key(publisher.public_pem());
  ASSERT_TRUE(from_pem.ok()) << from_pem.error();
  EXPECT_EQ(*from_pem, *raw);

  // A P-256 key gives a well-formed PEM public key of the wrong algorithm, which must be refused.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(
      EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
  ASSERT_TRUE(ec);
  const std::string ec_pem = PublisherKey::pem_of(ec.get());
  // Rejected inputs: 63 and 65 hex digits, 64 characters with one non-hex character, the empty
  // string, the EC key, and a PEM header without a key behind it.
  for (const std::string& bad : {hex.substr(1), hex + "0", std::string(63, 'a') + "g",
                                 std::string(), ec_pem,
                                 std::string("-----BEGIN PUBLIC KEY-----\nnope\n")}) {
    auto r = parse_ed25519_public_key(bad);
    EXPECT_FALSE(r.ok()) << bad;
  }
  // A broken trusted key fails the check and says so.
  Status s = verify_signed_bytes(publisher.sign("x"), "zz");
  ASSERT_FALSE(s.ok());
  // rfind(..., 0) == 0 is a prefix test, so only the start of the error is fixed and the parser's
  // own text may follow.
  EXPECT_EQ(s.error().rfind("trusted key: ", 0), 0u) << s.error();
}

TEST(Signature, BuiltInReleaseKeyIsAnEd25519Key) {
  // The key built into the updater must parse and come out at the Ed25519 raw size.
  auto raw = parse_ed25519_public_key(kw::updater::kDefaultPublicKey);
  ASSERT_TRUE(raw.ok()) << raw.error();
  EXPECT_EQ(raw->size(), kEd25519PublicKeySize);
}

// scripts/sign-release and the updater's check agree on the trailer.
class SignReleaseScript : public ::testing::Test {
 protected:
  struct Run {
    int code;
    std::string out;
    std::string err;
  };
  // Runs scripts/sign-release under bash with dir_ as working directory, so relative file names in
  // args refer to the test's folder. A run longer than 30 seconds is recorded as a failure, but
  // the code and output read at that point are still returned.
  Run run(const QStringList& args) {
    QProcess p;
    QStringList all{QString::fromStdString(
        (kw::test::source_dir() / "scripts" / "sign-release").string())};
    all << args;
    p.setWorkingDirectory(QString::fromStdString(dir_.string()));
    p.start("bash", all);
    EXPECT_TRUE(p.waitForFinished(30'000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
  }
  std::filesystem::path dir_ = kw::test::temp_root();
};

TEST_F(SignReleaseScript, SignsABuildTheUpdaterAccepts) {
  Run keygen = run({"keygen", "publisher.pem"});
  ASSERT_EQ(keygen.code, 0) << keygen.err;
  // The new private key must be readable and writable by its owner only.
  EXPECT_EQ(std::filesystem::status(dir_ / "publisher.pem").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Run pub = run({"pubkey", "publisher.pem"});
  ASSERT_EQ(pub.code, 0) << pub.err;
  // The first output line is the public key: 64 hex digits, the 32-byte raw form the updater's
  // settings take.
  const std::string hex = pub.out.substr(0, pub.out.find('\n'));
  EXPECT_EQ(hex.size(), 64u);
  // keygen prints the same public key that pubkey later derives from the file.
  EXPECT_EQ(keygen.out, pub.out);
  // A second keygen never overwrites the key.
  EXPECT_NE(run({"keygen", "publisher.pem"}).code, 0);
  // Identical pubkey output shows that the refused keygen left the key file as it was.
  EXPECT_EQ(run({"pubkey", "publisher.pem"}).out, pub.out);

  const std::string build = kw::test::build_bytes(120'000);
  // Written as 0750 so a later check can show that signing in place keeps the file's mode.
  ASSERT_TRUE(write_file_atomic(dir_ / "Keepwell", build, std::filesystem::perms(0750)).ok());
  Run sign = run({"sign", "publisher.pem", "Keepwell"});
  ASSERT_EQ(sign.code, 0) << sign.err;

  auto signed_bytes = read_file(dir_ / "Keepwell");
  ASSERT_TRUE(signed_bytes.ok());
  // Signing appends the trailer and nothing else: the size grows by kSignatureTrailerSize and the
  // leading bytes are the build unchanged.
  EXPECT_EQ(signed_bytes->size(), build.size() + kSignatureTrailerSize);
  EXPECT_EQ(signed_bytes->substr(0, build.size()), build);
  EXPECT_TRUE(verify_signed_file(dir_ / "Keepwell", hex).ok());
  EXPECT_EQ(std::filesystem::status(dir_ / "Keepwell").permissions(),
            std::filesystem::perms(0750));
  EXPECT_EQ(run({"verify", QString::fromStdString(hex), "Keepwell"}).code, 0);

  // Signing twice is refused and leaves the file alone.
  EXPECT_NE(run({"sign", "publisher.pem", "Keepwell"}).code, 0);
  EXPECT_EQ(read_file(dir_ / "Keepwell").value(), *signed_bytes);

  // A changed byte fails both checks; so does another publisher's key.
  std::string tampered = *signed_bytes;
  // Byte 1000 lies in the payload of the 120,000-byte build; XOR with 0x40 flips one bit.
  tampered[1000] ^= 0x40;
  ASSERT_TRUE(write_file_atomic(dir_ / "tampered", tampered).ok());
  EXPECT_FALSE(verify_signed_file(dir_ / "tampered", hex).ok());
  EXPECT_NE(run({"verify", QString::fromStdString(hex), "tampered"}).code, 0);
  PublisherKey stranger;
  EXPECT_FALSE(verify_signed_file(dir_ / "Keepwell", stranger.public_hex()).ok());
  EXPECT_NE(run({"verify", QString::fromStdString(stranger.public_hex()), "Keepwell"}).code, 0);

  // With an output name the input stays unsigned.
  ASSERT_TRUE(write_file_atomic(dir_ / "plain", build).ok());
  // A fourth argument names the output file; the input is read and left unsigned.
  ASSERT_EQ(run({"sign", "publisher.pem", "plain", "plain.signed"}).code, 0);
  EXPECT_EQ(read_file(dir_ / "plain").value(), build);
  EXPECT_TRUE(verify_signed_file(dir_ / "plain.signed", hex).ok());
}

}  // namespace
}  // namespace kw::platform
