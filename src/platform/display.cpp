/*
 * Decides which Qt window platform can start before Qt is asked to, so that Qt cannot abort this
 * process. Candidates come from QT_QPA_PLATFORM or default to xcb and then wayland. why_not checks
 * each one's display variable, its installed plugin metadata and a live connection, and for other
 * platforms it runs a forked copy that starts Qt. usable_window_platform returns the first
 * candidate with no reason and otherwise joins the reasons into one error.
 */
#include "platform/display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "common/files.h"
#include "common/text.h"
#include "platform/env.h"

namespace kw::platform {
namespace {

// An empty variable counts as unset, so DISPLAY="" behaves like no DISPLAY at all.
std::optional<std::string> non_empty_env(const char* name) {
  auto v = get_env(name);
  if (v && v->empty()) return std::nullopt;
  return v;
}

// Maps codes from xcb_connection_has_error to texts; any code not listed gets the last text.
const char* xcb_error_text(int code) {
  switch (code) {
    case XCB_CONN_ERROR: return "the connection failed";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension is not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "request length exceeded";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name cannot be parsed";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    default: return "the connection was refused";
  }
}

bool plugin_in_folder(const QString& folder, const QString& key) {
  const QDir dir(folder);
  // A folder that does not exist answers false. Otherwise every file has its metadata read, and
  // the first key equal to key, ignoring case, answers true.
  if (!dir.exists()) return false;
  for (const QString& file : dir.entryList(QDir::Files)) {
    // Reads the plugin's metadata only; the library is not loaded.
    const QPluginLoader loader(dir.filePath(file));
    const QJsonArray keys =
        loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
    for (const auto& k : keys) {
      if (k.toString().compare(key, Qt::CaseInsensitive) == 0) return true;
    }
  }
  return false;
}

// Why `entry` cannot start: nothing when it can; an empty text when it was not asked for in
// any way (a default candidate without its display variable).
std::optional<std::string> why_not(const std::string& entry, bool asked) {
  // Options after the first ':' play no part in the checks and the name is compared in lower case,
  // so "XCB:foo" is checked as "xcb".
  const std::string name = ascii_lower(entry.substr(0, entry.find(':')));
  if (name.empty()) return std::string("an empty platform name");
  if (name == "xcb") {
    auto display = non_empty_env("DISPLAY");
    // An empty text makes usable_window_platform skip a default candidate silently; when
    // QT_QPA_PLATFORM named it, the missing variable is reported.
    if (!display) return asked ? "xcb: DISPLAY is not set" : "";
    if (!platform_plugin_installed(name)) return "no platform plugin \"xcb\" is installed";
    if (Status s = probe_x_display(*display); !s.ok()) return "xcb: " + s.error();
    return std::nullopt;
  }
  // Every name starting with wayland, such as wayland-egl, is checked against WAYLAND_DISPLAY,
  // while the plugin looked up is the one under its own name.
  if (name.starts_with("wayland")) {
    auto display = non_empty_env("WAYLAND_DISPLAY");
    if (!display) return asked ? name + ": WAYLAND_DISPLAY is not set" : "";
    if (!platform_plugin_installed(name)) return "no platform plugin \"" + name + "\" is installed";
    if (Status s = probe_wayland_display(*display); !s.ok()) return name + ": " + s.error();
    return std::nullopt;
  }
  if (!platform_plugin_installed(name)) return "no platform plugin \"" + name + "\" is installed";
  // These need no display, so an installed plugin is enough.
  if (name == "offscreen" || name == "minimal") return std::nullopt;
  // Other platforms (eglfs, linuxfb, vnc, ...) need devices or services that cannot be asked
  // for one by one: a copy of this process starts the platform, and only its end is awaited.
  if (Status s = probe_platform_start(entry); !s.ok()) return name + ": " + s.error();
  return std::nullopt;
}

}  // namespace

// Empty entries are dropped, so "xcb;;wayland;" gives xcb and wayland, and a value of just ";"
// gives no candidates and thus the bare error.
std::vector<std::string> window_platform_candidates() {
  auto chosen = non_empty_env("QT_QPA_PLATFORM");
  if (!chosen) return {"xcb", "wayland"};
  std::vector<std::string> out;
  std::string_view rest = *chosen;
  while (true) {
    const auto semi = rest.find(';');
    std::string_view entry = rest.substr(0, semi);
    if (!entry.empty()) out.emplace_back(entry);
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  return out;
}

Result<std::string> usable_window_platform() {
  // Uses the same test as window_platform_candidates, so the defaults are always tried with asked
  // false.
  const bool asked = non_empty_env("QT_QPA_PLATFORM").has_value();
  std::string reasons;
  for (const std::string& entry : window_platform_candidates()) {
    auto why = why_not(entry, asked);
    if (!why) return entry;
    if (why->empty()) continue;
    // The first reason is preceded by ": " and each later one by "; ", as in "no display is
    // available: xcb: DISPLAY is not set; no platform plugin \"wayland\" is installed".
    reasons += reasons.empty() ? ": " : "; ";
    reasons += *why;
  }
  return err("no display is available" + reasons);
}

bool platform_plugin_installed(std::string_view name) {
  const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  // The explicit plugin folder is tried first, and the library paths are still searched when it
  // holds no match.
  if (auto dir = non_empty_env("QT_QPA_PLATFORM_PLUGIN_PATH")) {
    if (plugin_in_folder(QString::fromStdString(*dir), key)) return true;
  }
  for (const QString& path : QCoreApplication::libraryPaths()) {
    if (plugin_in_folder(path + QStringLiteral("/platforms"), key)) return true;
  }
  return false;
}

Status probe_x_display(const std::string& display) {
  // xcb_connect returns a connection object even on failure, so the error is read from it and it
  // is disconnected in both cases.
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  const int code = xcb_connection_has_error(c);
  xcb_disconnect(c);
  if (code != 0) {
    return err("cannot open the display \"" + display + "\": " + xcb_error_text(code));
  }
  return {};
}

Status probe_wayland_display(const std::string& display) {
  std::string path = display;
  // A relative name is joined to XDG_RUNTIME_DIR, so "wayland-0" becomes
  // "$XDG_RUNTIME_DIR/wayland-0".
  if (!display.starts_with('/')) {
    auto runtime = non_empty_env("XDG_RUNTIME_DIR");
    if (!runtime) return err("XDG_RUNTIME_DIR is not set");
    path = *runtime + "/" + display;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero, hence >=, and the memcpy copies that zero too.
  if (path.size() >= sizeof addr.sun_path) return err("the display path is too long: " + path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return err(os_error_text(errno));
  int rc;
  // connect is retried when a signal interrupts it.
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  // errno is saved first because close may change it.
  const int saved = errno;
  ::close(fd);
  if (rc != 0) return err("cannot reach the display \"" + path + "\": " + os_error_text(saved));
  return {};
}

Status probe_platform_start(const std::string& entry, std::chrono::milliseconds limit) {
  int fds[2];
  // dup2 in the copy clears close-on-exec on the new descriptors, so the copy's stdout and stderr
  // keep the write end open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return err(os_error_text(errno));
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int saved = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return err(os_error_text(saved));
  }
  if (pid == 0) {
    // The copy: Qt's own messages (not the program's log) go to the pipe; Qt ends the copy
    // when the platform cannot start, else the copy ends here at once.
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    // Restores Qt's default handler, so Qt's messages go to stderr, which is now the pipe.
    qInstallMessageHandler(nullptr);
    static char program[] = "Keepwell";
    static char option[] = "-platform";
    std::string platform = entry;
    // argc and argv must outlive the application object; platform is a writable copy of entry.
    char* argv[] = {program, option, platform.data(), nullptr};
    int argc = 3;
    QGuiApplication app(argc, argv);
    ::_exit(0);
  }
  ::close(fds[1]);

  // What the copy said, up to a bound, until it closes the pipe or the time is up.
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // On a poll timeout the loop returns to the top, where the next pass finds no time left and
    // sets timed_out.
    if (ready <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file means every copy of the write end is closed, so the copy has ended or has closed
    // its output.
    if (n <= 0) break;
    // Output is kept only while it is below 65536 bytes, so at most one further read of up to 4096
    // bytes goes past that bound.
    if (said.size() < 65536) said.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // A copy still running at the deadline is killed and then reaped below, so no zombie remains.
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Success needs a normal exit with status 0; a signal or a non-zero exit counts as the platform
  // failing to start.
  if (!timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};

  // Only whole seconds are shown: the default 20000 ms gives "20 s", and 1500 ms gives "1 s".
  std::string why = timed_out ? "the platform did not start within " +
                                    std::to_string(limit.count() / 1000) + " s"
                              : "the platform cannot start here";
  // Qt's first line names the cause ("Could not find DRM device!", ...).
  std::string_view rest = said;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    const std::string_view line = trim_white_space(rest.substr(0, nl));
    if (!line.empty()) {
      // Only the first non-blank line is kept, cut to 300 bytes.
      why += " (" + std::string(line.substr(0, 300)) + ")";
      break;
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return err(why);
}

}  // namespace kw::platform
