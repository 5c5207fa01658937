/*
 * Lists a folder of sealed memory files using only general libraries, giving the floor that the
 * program's own listing is measured against. One FairFloor owns a single AES-256-GCM context, set
 * up once in the constructor, and each open call gives it only a key and nonce. In list, every
 * ".enc" file is read whole, its nonce and ciphertext are cut out by string search, and it is hex-
 * and base64-decoded, decrypted, parsed into a PlainMemory and sorted newest first. The text,
 * sealed and plain buffers are reused from file to file within one call.
 */
#pragma once
// The floor of a listing: the same pass over a memories folder written with general libraries
// only (POSIX, OpenSSL, nlohmann-json, the standard library), none of the program's code and
// nothing it does not need: each file read in one call, the envelope's two fields found as
// they are written, hex through a table, base64 through EVP_DecodeBlock, one cipher context
// for every file, the memory parsed by nlohmann-json into a record, newest first.
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kw::bench {

// Each field is filled from the JSON key of the same name; content stays as JSON.
struct PlainMemory {
  std::string id, kind, title, created_at, updated_at, source;
  nlohmann::json content;
  std::vector<std::string> tags;
};

class FairFloor {
 public:
  // The cipher is fixed here with no key or nonce, so open passes nullptr for the cipher and sets
  // only the key and nonce for each file.
  FairFloor() : ctx_(EVP_CIPHER_CTX_new()) {
    EVP_DecryptInit_ex(ctx_, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
  }
  // Copying is deleted because the destructor frees ctx_, so a copy would free the same context
  // twice.
  FairFloor(const FairFloor&) = delete;
  FairFloor& operator=(const FairFloor&) = delete;
  ~FairFloor() { EVP_CIPHER_CTX_free(ctx_); }

  // Every memory of `folder` that opens under the 32-byte `key`, newest first.
  std::vector<PlainMemory> list(const std::string& folder, const unsigned char* key) {
    std::vector<PlainMemory> out;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return out;
    const int dir_fd = ::dirfd(dir);
    std::string text;
    std::vector<unsigned char> sealed;
    std::string plain;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name(e->d_name);
      // Names shorter than four characters cannot end in ".enc" and are skipped before substr.
      if (name.size() < 4 || name.substr(name.size() - 4) != ".enc") continue;
      if (!read_all(dir_fd, e->d_name, text)) continue;
      std::string_view nonce_hex, ciphertext;
      // The keys include the colon and opening quote with no space between them, so only envelopes
      // written in that compact layout match; any other file is skipped.
      if (!field(text, "\"nonce\":\"", nonce_hex) || !field(text, "\"ciphertext\":\"", ciphertext)) {
        continue;
      }
      unsigned char nonce[12];
      // 24 hex characters give the 12-byte GCM nonce.
      if (nonce_hex.size() != 24 || !from_hex(nonce_hex, nonce)) continue;
      if (!open(key, nonce, ciphertext, sealed, plain)) continue;
      // With allow_exceptions false, malformed text yields a discarded value instead of throwing,
      // and the is_object check skips it.
      nlohmann::json doc = nlohmann::json::parse(plain, nullptr, false);
      if (!doc.is_object()) continue;
      PlainMemory m;
      m.id = doc.at("id").get<std::string>();
      m.kind = doc.at("kind").get<std::string>();
      m.title = doc.at("title").get<std::string>();
      m.content = std::move(doc.at("content"));
      m.created_at = doc.at("created_at").get<std::string>();
      m.updated_at = doc.at("updated_at").get<std::string>();
      m.tags = doc.at("tags").get<std::vector<std::string>>();
      m.source = doc.at("source").get<std::string>();
      out.push_back(std::move(m));
    }
    ::closedir(dir);
    // The timestamps compare as strings, greater first, and stable_sort keeps directory order
    // among equal times.
    std::stable_sort(out.begin(), out.end(), [](const PlainMemory& a, const PlainMemory& b) {
      return a.updated_at > b.updated_at;
    });
    return out;
  }

 private:
  static bool read_all(int dir_fd, const char* name, std::string& text) {
    const int fd = ::openat(dir_fd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
      text.resize(static_cast<std::size_t>(st.st_size));
      // A single read that returns fewer bytes than fstat reported counts as failure.
      ok = ::read(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    ::close(fd);
    return ok;
  }

  static bool field(std::string_view text, std::string_view key, std::string_view& value) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return false;
    const std::size_t start = at + key.size();
    const std::size_t end = text.find('"', start);
    if (end == std::string_view::npos) return false;
    // The view points into text, which is overwritten by the next file's read_all.
    value = text.substr(start, end - start);
    return true;
  }

  static bool from_hex(std::string_view text, unsigned char* out) {
    static const auto table = [] {
      std::array<signed char, 256> t{};
      t.fill(-1);
      for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<signed char>(i);
      for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<signed char>(10 + i);
      return t;
    }();
    // Reads size/2 pairs, so out needs that many bytes; for example, "a7" gives 10<<4|7 = 167.
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
      const int hi = table[static_cast<unsigned char>(text[2 * i])];
      const int lo = table[static_cast<unsigned char>(text[2 * i + 1])];
      if (hi < 0 || lo < 0) return false;
      out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
  }

  bool open(const unsigned char* key, const unsigned char* nonce, std::string_view b64,
            std::vector<unsigned char>& sealed, std::string& plain) {
    sealed.resize(b64.size() / 4 * 3);
    // EVP_DecodeBlock counts '=' padding as zero bytes. For example, 24 characters ending in one
    // '=' decode to 18 bytes, and len drops to 17.
    const int n = EVP_DecodeBlock(sealed.data(), reinterpret_cast<const unsigned char*>(b64.data()),
                                  static_cast<int>(b64.size()));
    if (n < 16) return false;
    std::size_t len = static_cast<std::size_t>(n);
    for (std::size_t i = b64.size(); i > 0 && b64[i - 1] == '='; --i) --len;
    if (len < 16) return false;
    // The last 16 decoded bytes are the GCM tag; the rest is ciphertext.
    const int body = static_cast<int>(len - 16);
    plain.resize(static_cast<std::size_t>(body));
    int outl = 0;
    int fin = 0;
    // Evaluation stops at the first step that does not return 1. DecryptFinal checks the tag, so a
    // wrong key or altered bytes make open return false.
    return EVP_DecryptInit_ex(ctx_, nullptr, nullptr, key, nonce) == 1 &&
           EVP_DecryptUpdate(ctx_, reinterpret_cast<unsigned char*>(plain.data()), &outl,
                             sealed.data(), body) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_GCM_SET_TAG, 16, sealed.data() + body) == 1 &&
           EVP_DecryptFinal_ex(ctx_, reinterpret_cast<unsigned char*>(plain.data()) + outl,
                               &fin) == 1;
  }

  EVP_CIPHER_CTX* ctx_;
};

}  // namespace kw::bench
