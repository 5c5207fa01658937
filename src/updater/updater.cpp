/*
 * Runs the self-update: check_for_update goes through its numbered steps in order, and each
 * failure returns at once as an error text with the step's prefix. The two HTTPS GETs share one
 * HttpsClient and go through get_on on the hooks' executor while the caller blocks. A newer build
 * is written beside the executable, and its signature is checked on the written file. Only then
 * does it get the running file's permissions and get swapped in by two renames that keep the
 * previous file. with_defaults fills each empty hook with the process-level implementation, so
 * tests can replace any of them.
 */
#include "updater/updater.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <utility>

#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "platform/process.h"
#include "platform/signature.h"
#include "updater/https_client.h"

namespace kw::updater {
namespace {

namespace fs = std::filesystem;

// Only empty hooks are filled; a hook the caller gave is kept, so callers may replace any subset.
UpdaterHooks with_defaults(UpdaterHooks h) {
  if (!h.current_exe) h.current_exe = [] { return platform::executable_path(); };
  if (!h.rename) {
    h.rename = [](const fs::path& from, const fs::path& to) -> Status {
      // POSIX rename replaces an existing target in one step; errno is turned into text.
      if (::rename(from.c_str(), to.c_str()) != 0) return err(os_error_text(errno));
      return {};
    };
  }
  if (!h.spawn) {
    h.spawn = [](const fs::path& program) -> Status {
      // The child is not waited for: this process ends right after starting it.
      auto pid = platform::spawn_process(program);
      if (!pid) return err(pid.error());
      return {};
    };
  }
  if (!h.exit) {
    h.exit = [](int code) {
      // _Exit skips atexit handlers and the flushing of streams, so all C streams are flushed
      // first.
      std::fflush(nullptr);
      std::_Exit(code);
    };
  }
  if (!h.executor) h.executor = default_executor();
  return h;
}

// Runs one GET on the executor and waits for it.
GetResponse get_on(const Executor& executor, HttpsClient& client, const std::string& url,
                   const GetOptions& options) {
  GetResponse out;
  try {
    // The task catches its own exceptions and writes into out by reference. The later done.get()
    // waits for it, so out is not read before the task has finished. An executor that throws is
    // turned into an error text by the outer catch.
    std::future<void> done = executor([&] {
      try {
        out = client.get(url, options);
      } catch (const std::exception& e) {
        out = GetResponse{};
        out.error = e.what();
      }
    });
    // An executor may hand back an empty future, and get() may not be called on one, so this case
    // is reported as its own error.
    if (!done.valid()) {
      out.error = "the task could not be started";
      return out;
    }
    done.get();
  } catch (const std::exception& e) {
    out = GetResponse{};
    out.error = e.what();
  }
  return out;
}

std::string manifest_url(std::string base) {
  while (base.ends_with('/')) base.pop_back();
  return base + std::string(kManifestPath);
}

}  // namespace

std::string trapped_detail(std::string_view failure) {
  return "Keepwell trapped the updater issue and continued startup: " + std::string(failure);
}

Executor default_executor() {
  return [](Task task) { return std::async(std::launch::async, std::move(task)); };
}

Result<VersionManifest> parse_manifest(std::string_view body) {
  auto doc = parse_strict(body);
  if (!doc) return err(doc.error());
  RecordReader r(*doc, "VersionManifest", {"version", "url", "notes"}, /*allow_array=*/false);
  VersionManifest m;
  m.version = r.str("version");
  m.url = r.str("url");
  // A failed read records its error in r instead of returning. notes is read only when present and
  // nothing has failed so far, and r.ok() is checked once after all reads.
  if (r.ok() && doc->contains("notes")) m.notes = r.opt_str("notes");
  if (!r.ok()) return err(r.error());
  return m;
}

Result<UpdateOutcome> check_for_update(const UpdaterSettings& settings,
                                       const UpdaterHooks& given_hooks) {
  const UpdaterHooks hooks = with_defaults(given_hooks);

  // 1. The client.
  auto client = HttpsClient::create(settings.ca_bundle);
  if (!client) return err("http client: " + client.error());

  // 2-3. The manifest.
  GetOptions manifest_options;
  manifest_options.time_limit = settings.manifest_time_limit;
  manifest_options.connect_limit = settings.manifest_connect_limit;
  manifest_options.max_body_bytes = settings.max_manifest_bytes;
  GetResponse got = get_on(hooks.executor, **client, manifest_url(settings.base_url),
                           manifest_options);
  if (!got.ok) {
    // A failure after the manifest's head arrived is reported as a parse failure; one before it is
    // reported as a fetch failure.
    return err((got.failed_in_body ? "parse version: " : "fetch version: ") + got.error);
  }
  auto manifest = parse_manifest(got.body);
  if (!manifest) return err("parse version: " + manifest.error());

  // 4-6. Newer than what runs?
  const Version remote = parse_version(manifest->version);
  const Version current = parse_version(settings.current_version);
  // Anything not strictly newer, including an equal or older remote, counts as up to date, so no
  // downgrade is ever installed.
  if (!(remote > current)) {
    log::info(kLogTarget, "Keepwell v" + settings.current_version + " is current (remote: v" +
                              manifest->version + ")");
    return UpdateOutcome::up_to_date;
  }
  log::info(kLogTarget, "Update available: v" + settings.current_version + " → v" +
                            manifest->version + ". Downloading…");

  // 7-8. Where the files go.
  auto exe = hooks.current_exe();
  if (!exe) return err("current_exe: " + exe.error());
  const fs::path dir = exe->parent_path();
  // A bare file name has no parent folder to place the new files in.
  if (dir.empty()) return err("no parent dir");
  const fs::path new_path = dir / kNewExeName;
  const fs::path old_path = dir / kOldExeName;
  // Running from one of the updater's own file names would make the swap remove or overwrite
  // the running program itself.
  const std::string exe_name = exe->filename().string();
  if (exe_name == kNewExeName || exe_name == kOldExeName) {
    return err("current_exe: the running executable is named " + exe_name +
               ", a name the update itself uses");
  }

  // 9-10. The download, held in memory.
  GetOptions download_options;
  download_options.time_limit = settings.download_time_limit;
  download_options.connect_limit = settings.download_time_limit;
  download_options.max_body_bytes = settings.max_download_bytes;
  got = get_on(hooks.executor, **client, manifest->url, download_options);
  if (!got.ok) return err((got.failed_in_body ? "read bytes: " : "download: ") + got.error);

  // 11. An error page in place of the build.
  if (got.body.size() < kMinDownloadBytes) return err(std::string(kTooSmallText));

  // 12. Written beside the running executable, not runnable until its signature holds.
  std::error_code ec;
  // The running file's permission bits are read before anything is written, so a failure here
  // leaves nothing on disk. The bits are applied only once the signature holds.
  const fs::perms exe_perms = fs::status(*exe, ec).permissions() & fs::perms::all;
  if (ec) return err("write new exe: " + ec.message());
  if (Status s = write_file_atomic(new_path, got.body); !s) {
    return err("write new exe: " + s.error());
  }
  // The build may be as large as max_download_bytes (256 MiB by default); clearing it and asking
  // to shrink lets that memory go before verification reads the file back.
  got.body.clear();
  got.body.shrink_to_fit();

  // 13. The publisher's signature on the file as written.
  if (Status s = platform::verify_signed_file(new_path, settings.public_key,
                                              settings.max_download_bytes);
      !s) {
    return err("verify signature: " + s.error());
  }
  // replace sets exactly the running file's bits, so a running file with rwxr-xr-x gives the new
  // one rwxr-xr-x as well.
  fs::permissions(new_path, exe_perms, fs::perm_options::replace, ec);
  if (ec) return err("write new exe: " + ec.message());

  // 14-16. The swap, undone when the second rename fails.
  // Only a file is removed; whatever else holds the name makes the first rename fail.
  (void)::unlink(old_path.c_str());
  // From here until the next rename succeeds, the executable's own path holds no file.
  if (Status s = hooks.rename(*exe, old_path); !s) {
    return err("rename current→old: " + s.error());
  }
  // When the new file cannot be moved into place, the old one is renamed back, and the error
  // returned is that of the failed second rename.
  if (Status s = hooks.rename(new_path, *exe); !s) {
    (void)hooks.rename(old_path, *exe);
    return err("rename new→current: " + s.error());
  }

  // 17-19. Hand over to the new version.
  log::info(kLogTarget, "Update downloaded. Launching v" + manifest->version + "…");
  // If the spawn fails, the new build is already installed at the executable's path while this
  // process goes on running the old code.
  if (Status s = hooks.spawn(*exe); !s) return err("spawn: " + s.error());
  hooks.exit(0);
  return UpdateOutcome::installed;
}

}  // namespace kw::updater
