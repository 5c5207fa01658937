// Sealing and opening an envelope beside the floor: the same work done with OpenSSL alone
// (a random nonce, EVP AES-256-GCM with the tag appended, EVP_EncodeBlock / EVP_DecodeBlock).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "vault/crypto.h"

namespace {

using kw::vault::Bytes;

std::string plaintext(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}

kw::vault::VaultKey bench_key() {
  std::uint8_t raw[32];
  for (int i = 0; i < 32; ++i) raw[i] = static_cast<std::uint8_t>(i * 3);
  return kw::vault::VaultKey(raw);
}

void BM_SealOpen(benchmark::State& state) {
  const std::string plain = plaintext(static_cast<std::size_t>(state.range(0)));
  const auto key = bench_key();
  const Bytes salt(16, 0x42);
  for (auto _ : state) {
    auto env = kw::vault::encrypt_envelope(key, plain, salt);
    if (!env.ok()) throw std::runtime_error(env.error());
    auto back = kw::vault::decrypt_envelope(key, *env);
    if (!back.ok() || back->size() != plain.size()) throw std::runtime_error("open failed");
    benchmark::DoNotOptimize(back->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

// The floor does the least OpenSSL needs for the same job: its buffers are made once outside
// the loop and the cipher is fetched once, so only the cipher contexts, the nonce, AES-GCM
// and the base64 passes are timed.
void BM_Floor_SealOpen(benchmark::State& state) {
  const std::string plain = plaintext(static_cast<std::size_t>(state.range(0)));
  const auto key = bench_key();
  const int n = static_cast<int>(plain.size());
  const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
  EVP_CIPHER* gcm = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  std::vector<unsigned char> sealed(static_cast<std::size_t>(n) + 16);
  std::vector<unsigned char> text(4 * ((sealed.size() + 2) / 3) + 1);
  std::vector<unsigned char> decoded(text.size() / 4 * 3 + 3);
  std::vector<unsigned char> opened(static_cast<std::size_t>(n) + 16);
  for (auto _ : state) {
    // Seal: nonce, encrypt, tag, base64.
    unsigned char nonce[12];
    if (RAND_bytes(nonce, sizeof nonce) != 1) throw std::runtime_error("rand");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_EncryptInit_ex(ctx, gcm, nullptr, key.data(), nonce);
    EVP_EncryptUpdate(ctx, sealed.data(), &len, in, n);
    EVP_EncryptFinal_ex(ctx, sealed.data() + n, &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, sealed.data() + n);
    EVP_CIPHER_CTX_free(ctx);
    const int text_len = EVP_EncodeBlock(text.data(), sealed.data(), static_cast<int>(sealed.size()));

    // Open: base64, decrypt, check the tag.
    int dec_len = EVP_DecodeBlock(decoded.data(), text.data(), text_len);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (int i = text_len - 1; i >= 0 && text[static_cast<std::size_t>(i)] == '='; --i) --dec_len;
    const int body = dec_len - 16;
    ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, gcm, nullptr, key.data(), nonce);
    EVP_DecryptUpdate(ctx, opened.data(), &len, decoded.data(), body);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, decoded.data() + body);
    const int ok = EVP_DecryptFinal_ex(ctx, opened.data() + body, &len);
    EVP_CIPHER_CTX_free(ctx);
    if (ok != 1 || body != n) throw std::runtime_error("floor open failed");
    benchmark::DoNotOptimize(opened.data());
  }
  EVP_CIPHER_free(gcm);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

BENCHMARK(BM_SealOpen)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_Floor_SealOpen)->Arg(1024)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
