#pragma once
// The self-updater. At start-up the application body runs check_for_update and waits for it:
// it fetches the version manifest over HTTPS and, when the manifest names a newer version,
// downloads the new build, verifies the publisher's Ed25519 signature on it, swaps it in for
// the running executable (the previous one stays as "Keepwell_old"), starts it and ends this
// process with exit code 0. Every failure comes back as one text; the caller reports it and
// start-up goes on with the version already running.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "updater/version.h"

namespace kw::updater {

inline constexpr std::string_view kLogTarget = "keepwell::updater";
inline constexpr std::string_view kAppVersion = KW_APP_VERSION;

// Where updates come from unless the settings say otherwise.
inline constexpr std::string_view kDefaultUpdateBaseUrl = "https://updates.keepwell.app";
inline constexpr std::string_view kManifestPath = "/downloads/keepwell_version.json";
// The publisher's Ed25519 release key (raw public key, hex). scripts/sign-release signs with
// its private half.
inline constexpr std::string_view kDefaultPublicKey =
    "62120a1feeb9d86592f672fdba012c913798a88d4e4530ed53651b1a12ce460f";

// Names beside the running executable.
inline constexpr std::string_view kNewExeName = "Keepwell_new";
inline constexpr std::string_view kOldExeName = "Keepwell_old";

// A download shorter than this is taken for an error page.
inline constexpr std::size_t kMinDownloadBytes = 100'000;

inline constexpr std::string_view kTooSmallText =
    "downloaded file too small — likely an error page";

// The message the application body reports as the advisory updater fault.
std::string trapped_detail(std::string_view failure);

struct UpdaterSettings {
  // "https://" and the update host (a port and a path prefix are allowed); the manifest is at
  // this base followed by kManifestPath.
  std::string base_url{kDefaultUpdateBaseUrl};
  // The trusted publisher key: 64 hex digits of the raw key, or a PEM public key.
  std::string public_key{kDefaultPublicKey};
  // A PEM file of trusted certificate authorities; empty keeps the system's store.
  std::string ca_bundle;
  // The version running now.
  std::string current_version{kAppVersion};
  // Start-up waits for the manifest, so it has a short bound of its own.
  std::chrono::milliseconds manifest_time_limit{10'000};
  std::chrono::milliseconds manifest_connect_limit{5'000};
  // The download, from connecting until the whole body has been read.
  std::chrono::milliseconds download_time_limit{30'000};
  std::size_t max_manifest_bytes = 64 * 1024;
  std::size_t max_download_bytes = std::size_t{256} << 20;
};

// Runs a task on another thread and returns a future that is ready when it has finished.
// The application body plugs in its async run time; the default starts a thread per task.
using Task = std::function<void()>;
using Executor = std::function<std::future<void>(Task)>;
Executor default_executor();

// What the updater needs of the process. Empty members take the real implementation.
struct UpdaterHooks {
  // The running executable's full path.
  std::function<Result<std::filesystem::path>()> current_exe;
  // Renames a file over an existing one.
  std::function<Status(const std::filesystem::path& from, const std::filesystem::path& to)>
      rename;
  // Starts the program at the path with no arguments, the same working folder and environment.
  std::function<Status(const std::filesystem::path&)> spawn;
  // Ends the process at once with the code. The real one never returns.
  std::function<void(int)> exit;
  // Carries the HTTPS exchanges.
  Executor executor;
};

struct VersionManifest {
  std::string version;
  std::string url;
  std::optional<std::string> notes;
};

// Reads the manifest's JSON object: version and url required (text), notes text or null or
// absent, other keys ignored, a repeated key an error.
Result<VersionManifest> parse_manifest(std::string_view body);

enum class UpdateOutcome {
  // The manifest names no newer version.
  up_to_date,
  // The new version was swapped in and started, and the exit hook returned (only a test's
  // exit hook does).
  installed,
};

// The updater, awaited by the caller: the HTTPS exchanges run on the hooks' executor while
// the calling thread waits. Error texts are the step's prefix and the cause ("fetch version:
// ...", "parse version: ...", "download: ...", "read bytes: ...", "verify signature: ...").
Result<UpdateOutcome> check_for_update(const UpdaterSettings& settings = {},
                                       const UpdaterHooks& hooks = {});

}  // namespace kw::updater
