/*
 * Performs blocking HTTPS GETs with libcurl, one at a time, on a single easy handle that the
 * client owns and resets for each request. get sets the transfer's options, and libcurl then
 * drives two callbacks that share an Exchange. on_header follows each response head's status and
 * Location to tell when the final head has ended, and on_body collects the body within the size
 * bound. After the transfer, get turns the curl code and the Exchange flags into a GetResponse,
 * keeping failures in the body apart from those before it. Global curl setup runs once per
 * process, before the first handle is made.
 */
#include "updater/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace kw::updater {
namespace {

// call_once runs curl_global_init on the first call only, and every later call returns the same
// stored code, so a failed init makes every later create fail as well.
CURLcode global_init() {
  static std::once_flag once;
  static CURLcode rc = CURLE_OK;
  std::call_once(once, [] { rc = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return rc;
}

// What the callbacks of one exchange learn.
struct Exchange {
  std::string body;
  std::size_t max_body = 0;
  bool too_large = false;
  bool out_of_memory = false;
  // Set once the head of a response that is not followed further (not an interim 1xx, not a
  // redirect with a Location) is complete: from then on, a failure is a failure of the body.
  bool final_head_done = false;
  // The status of the latest head, 0 until its status line is read; a status line without a space
  // or digits also leaves 0.
  long status = 0;
  bool has_location = false;
};

// An ASCII case-insensitive prefix test over a buffer that is not null-terminated: n bounds the
// read, so a line shorter than the prefix is no match.
bool starts_with_nocase(const char* p, std::size_t n, std::string_view prefix) {
  if (n < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = p[i];
    char b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  // Each status line resets the per-response state, because libcurl passes the heads of interim
  // responses and followed redirects through this same callback.
  if (starts_with_nocase(data, n, "HTTP/")) {
    // A new response begins (the first one, or the next after an interim one or a redirect).
    ex->final_head_done = false;
    ex->has_location = false;
    ex->status = 0;
    const char* sp = static_cast<const char*>(std::memchr(data, ' ', n));
    if (sp != nullptr) {
      long code = 0;
      // Reads the digits after the first space: "HTTP/1.1 301 Moved" gives 301. Stopping above 999
      // keeps a long run of digits from overflowing; the value is then above 999, which no range
      // test below matches.
      for (const char* p = sp + 1; p < data + n && *p >= '0' && *p <= '9'; ++p) {
        code = code * 10 + (*p - '0');
        if (code > 999) break;
      }
      ex->status = code;
    }
  } else if (starts_with_nocase(data, n, "location:")) {
    ex->has_location = true;
  } else if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) {
    const bool interim = ex->status >= 100 && ex->status < 200;
    const bool redirect = ex->status >= 300 && ex->status < 400 && ex->has_location;
    if (!interim && !redirect) ex->final_head_done = true;
  }
  // Returning less than n would make libcurl abort the transfer, so every header line is accepted.
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  // Body bytes arriving mean the final head is over, even when its blank line was not seen.
  ex->final_head_done = true;
  // Written so it cannot overflow. With max_body 100, a body of 90 and n 20, the test 90 > 100 -
  // 20 fails the chunk, and the n > max_body test guards the subtraction.
  if (n > ex->max_body || ex->body.size() > ex->max_body - n) {
    ex->too_large = true;
    return 0;  // aborts the transfer with CURLE_WRITE_ERROR
  }
  // A failed allocation is flagged apart from the size limit; returning 0 aborts the transfer in
  // the same way.
  try {
    ex->body.append(data, n);
  } catch (const std::bad_alloc&) {
    ex->out_of_memory = true;
    return 0;
  }
  return n;
}

}  // namespace

Result<std::unique_ptr<HttpsClient>> HttpsClient::create(std::string ca_bundle) {
  CURLcode rc = global_init();
  if (rc != CURLE_OK) return err(curl_easy_strerror(rc));
  CURL* h = curl_easy_init();
  if (h == nullptr) return err("the HTTP library could not create a client");
  return std::unique_ptr<HttpsClient>(new HttpsClient(h, std::move(ca_bundle)));
}

HttpsClient::HttpsClient(void* handle, std::string ca_bundle)
    : handle_(handle), ca_bundle_(std::move(ca_bundle)) {}

HttpsClient::~HttpsClient() { curl_easy_cleanup(static_cast<CURL*>(handle_)); }

GetResponse HttpsClient::get(const std::string& url, const GetOptions& options) {
  CURL* h = static_cast<CURL*>(handle_);
  // Clears every option the previous get set, so each request starts from libcurl's defaults and
  // nothing carries over from the last one.
  curl_easy_reset(h);
  Exchange ex;
  ex.max_body = options.max_body_bytes;
  char errbuf[CURL_ERROR_SIZE] = {0};

  // A zero or negative limit becomes 1 ms, because curl reads 0 as no limit. The connect limit is
  // then clamped into 1..time_limit, so 45000 with a time limit of 30000 becomes 30000.
  const long time_limit = static_cast<long>(std::max<std::chrono::milliseconds::rep>(
      1, options.time_limit.count()));
  const long connect_limit = static_cast<long>(std::clamp<std::chrono::milliseconds::rep>(
      options.connect_limit.count(), 1, time_limit));

  CURLcode rc = CURLE_OK;
  // Setting stops at the first failing option, so rc keeps that first error and the transfer is
  // skipped.
  auto set = [&](auto option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(h, option, value);
  };
  set(CURLOPT_ERRORBUFFER, errbuf);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_HTTPGET, 1L);
  // HTTPS only, for the request and for every redirect.
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca_bundle_.empty()) set(CURLOPT_CAINFO, ca_bundle_.c_str());
  // Loopback is never reached through a proxy.
  set(CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, time_limit);
  set(CURLOPT_CONNECTTIMEOUT_MS, connect_limit);
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body_bytes));
  set(CURLOPT_HEADERFUNCTION, &on_header);
  set(CURLOPT_HEADERDATA, &ex);
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, &ex);
  if (rc == CURLE_OK) rc = curl_easy_perform(h);

  GetResponse out;
  if (rc == CURLE_OK) {
    out.ok = true;
    out.body = std::move(ex.body);
    return out;
  }
  // A failure after the final head counts as a body failure. A size failure counts as one even
  // when curl refused the announced length before any body arrived.
  out.failed_in_body = ex.final_head_done;
  if (ex.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    // Too long a body, whether announced in the head or found while reading it.
    out.failed_in_body = true;
    out.error = "response body larger than " + std::to_string(options.max_body_bytes) + " bytes";
  } else if (ex.out_of_memory) {
    out.error = "out of memory while reading the response body";
  } else if (errbuf[0] != '\0') {
    out.error = errbuf;
  } else {
    out.error = curl_easy_strerror(rc);
  }
  return out;
}

}  // namespace kw::updater
