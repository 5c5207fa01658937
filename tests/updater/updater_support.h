/*
 * Test builds come from build_bytes, PublisherKey::sign puts the signature trailer behind them,
 * and TlsServer serves them to the updater. The server is steered through files in its folder
 * rather than through calls. routes.json and the served files are written before a request, and
 * requests.log is read back afterwards, so a test can rewrite routes between checks without
 * restarting the child. A TlsServer is only usable once its constructor has read the child's PORT
 * line; until then port_ stays 0.
 */
#pragma once
// Helpers of the updater tests: a throw-away publisher key that signs builds the way
// scripts/sign-release does, and an HTTPS server on 127.0.0.1 with its own test CA
// (tls_server.py, run as a child process).

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/strict_json.h"
#include "platform/signature.h"
#include "support/test_env.h"

namespace kw::test {

namespace fs = std::filesystem;

// Two lowercase digits per byte, high nibble first: the byte 0xA7 gives "a7"; empty input gives an
// empty string.
inline std::string to_hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Bytes that look like nothing in particular, the same for the same size and seed.
inline std::string build_bytes(std::size_t size, unsigned seed = 1) {
  // Each byte is the top eight bits of the state after one multiply-and-add step. Output therefore
  // depends only on size and seed, and a longer run starts with the bytes of a shorter run of the
  // same seed.
  std::string out(size, '\0');
  unsigned x = seed * 2654435761u + 12345u;
  for (auto& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

// Owns one freshly generated Ed25519 key; two instances are two unrelated keys, which the tests
// use as publisher and stranger.
class PublisherKey {
 public:
  PublisherKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("Ed25519 key generation failed");
  }
  PublisherKey(const PublisherKey&) = delete;
  PublisherKey& operator=(const PublisherKey&) = delete;

  // The raw public key as 64 hex digits, the form the updater's settings take.
  std::string public_hex() const {
    // An Ed25519 public key is 32 raw bytes, hence 64 hex digits.
    std::string raw(32, '\0');
    std::size_t len = raw.size();
    EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &len);
    return to_hex(raw);
  }

  std::string public_pem() const { return pem_of(key_.get()); }

  // Static so it also serves keys that PublisherKey does not own, such as the EC key the signature
  // test rejects. The text is copied out because the pointer from BIO_get_mem_data stays valid
  // only until the BIO is freed.
  static std::string pem_of(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(len));
  }

  // `payload` followed by its signature trailer.
  std::string sign(std::string_view payload) const {
    // Ed25519 signs the message in one pass with no separate digest, hence the null digest in init
    // and a single EVP_DigestSign over the whole payload. Any failure throws rather than returning
    // an unsigned build.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                &EVP_MD_CTX_free);
    std::string sig(platform::kEd25519SignatureSize, '\0');
    std::size_t len = sig.size();
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(payload.data()),
                       payload.size()) != 1) {
      throw std::runtime_error("signing failed");
    }
    return std::string(payload) + sig + std::string(platform::kSignatureMagic);
  }

  // A signed build of exactly `total` bytes, trailer included.
  std::string signed_build(std::size_t total, unsigned seed = 1) const {
    // total must be at least kSignatureTrailerSize, or the unsigned subtraction wraps. For
    // example, 150,000 gives a payload of 150,000 minus the trailer size, so the signed result is
    // exactly 150,000 bytes.
    return sign(build_bytes(total - platform::kSignatureTrailerSize, seed));
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

class TlsServer {
 public:
  // Starts tls_server.py on the folder and blocks until the child reports its port. Failures are
  // recorded with ADD_FAILURE and leave port_ at 0 instead of throwing, so callers check port()
  // before use.
  explicit TlsServer(fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    const fs::path script = source_dir() / "tests" / "updater" / "tls_server.py";
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // The system's interpreter when there is one: a version manager's shim adds half a
    // second to every start.
    const QString python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    process_.start(python, {QString::fromStdString(script.string()),
                               QString::fromStdString(folder_.string())});
    if (!process_.waitForStarted(10'000)) {
      ADD_FAILURE() << "python3 does not start";
      return;
    }
    std::string line;
    // Output may arrive in pieces, so chunks are collected until the first newline; each wait
    // allows 20 seconds.
    while (line.find('\n') == std::string::npos) {
      if (!process_.waitForReadyRead(20'000)) {
        ADD_FAILURE() << "the test server printed no port: "
                      << process_.readAllStandardError().toStdString();
        return;
      }
      line += process_.readAllStandardOutput().toStdString();
    }
    // The first line must be "PORT " followed by a number: "PORT 43211\n" gives 43211, because
    // stoi stops at the newline. Anything else leaves port_ at 0.
    if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
    if (port_ <= 0) ADD_FAILURE() << "unexpected first line from the test server: " << line;
  }

  ~TlsServer() {
    process_.closeWriteChannel();  // the server ends when its input closes
    // A child that has not ended within three seconds is killed, and the second wait collects it.
    if (!process_.waitForFinished(3'000)) {
      process_.kill();
      process_.waitForFinished(3'000);
    }
  }

  int port() const { return port_; }
  // path is appended as given, so it needs its leading slash; with no path the bare origin is
  // returned, which the tests use as base_url.
  std::string url(std::string_view path = {}) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  fs::path ca_file() const { return folder_ / "ca.pem"; }

  // Replaces the whole routes.json on each call, so callers pass every route at once;
  // UpdaterTest::route keeps the cumulative map for that.
  void set_routes(const json& routes) {
    ASSERT_TRUE(write_file_atomic(folder_ / "routes.json", to_pretty(routes)).ok());
  }
  void put_file(const std::string& name, std::string_view bytes) {
    ASSERT_TRUE(write_file_atomic(folder_ / name, bytes).ok());
  }

  struct Request {
    std::string path;
    std::string accept;
    std::string user_agent;
  };
  // One request per line of requests.log, with fields split on tabs in the order path, Accept,
  // User-Agent. Missing trailing fields stay empty, and a missing log gives no requests.
  std::vector<Request> requests() const {
    std::vector<Request> out;
    auto text = read_file(folder_ / "requests.log");
    if (!text) return out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
      Request r;
      std::istringstream fields(line);
      std::getline(fields, r.path, '\t');
      std::getline(fields, r.accept, '\t');
      std::getline(fields, r.user_agent, '\t');
      out.push_back(r);
    }
    return out;
  }
  std::vector<std::string> requested_paths() const {
    std::vector<std::string> out;
    for (const auto& r : requests()) out.push_back(r.path);
    return out;
  }

 private:
  fs::path folder_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace kw::test
