#pragma once
// The updater's HTTPS client over libcurl: HTTPS only (the request and every redirect),
// server certificates verified, at most 10 redirects, a time limit for the whole exchange and
// a bound on the body. The response status is not examined: a body of any status is returned.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "common/result.h"

namespace kw::updater {

inline constexpr long kMaxRedirects = 10;

struct GetOptions {
  // The whole exchange, from connecting until the body has been read.
  std::chrono::milliseconds time_limit{30'000};
  // Bound of connecting (name look-up, TCP and TLS); never longer than time_limit.
  std::chrono::milliseconds connect_limit{10'000};
  // Bodies longer than this fail.
  std::size_t max_body_bytes = 1 << 20;
};

struct GetResponse {
  bool ok = false;
  // True when the failure came after the final response's head had arrived, while the body
  // was being read; false when sending or waiting for the head failed.
  bool failed_in_body = false;
  std::string error;  // when !ok
  std::string body;   // when ok
};

class HttpsClient {
 public:
  // Builds the client. `ca_bundle`: a PEM file of trusted certificate authorities; empty
  // keeps the system's store.
  static Result<std::unique_ptr<HttpsClient>> create(std::string ca_bundle = {});
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // One blocking GET. Not to be called from two threads at once.
  GetResponse get(const std::string& url, const GetOptions& options);

 private:
  HttpsClient(void* handle, std::string ca_bundle);
  void* handle_;
  std::string ca_bundle_;
};

}  // namespace kw::updater
