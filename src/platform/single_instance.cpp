#include "platform/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "common/log.h"

namespace kw::platform {
namespace {

constexpr int kMaxRequestBytes = 64;

// A connected socket to process `pid`'s raise server, or -1. The socket file must be a socket
// owned by this user; a file left by a process that ended refuses the connection.
int connect_to(int pid) {
  const std::filesystem::path path = raise_socket_path(pid);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.native().size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);

  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class SocketWindowLink final : public WindowLink {
 public:
  bool has_visible_window(int pid) override {
    // The copy listens only while its window is shown, so a connection is the answer; the
    // kernel accepts it even while the copy's main thread is busy.
    int fd = connect_to(pid);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  bool bring_to_front(int pid) override {
    int fd = connect_to(pid);
    if (fd < 0) return false;
    // The request stays in the socket after we close it; the copy reads it when its event
    // loop comes round.
    bool ok = send_all(fd, kRaiseRequest, sizeof kRaiseRequest - 1);
    ::close(fd);
    return ok;
  }
};

// The pid of a raise socket's file name "keepwell-<pid>.sock", or 0.
int pid_of_socket_name(const std::string& name) {
  static constexpr std::string_view kPrefix = "keepwell-";
  static constexpr std::string_view kSuffix = ".sock";
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return 0;
  }
  const std::string digits =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
      digits[0] == '0') {
    return 0;
  }
  return std::stoi(digits);
}

// A process runs while it has an entry in /proc that is not a zombie (ended, waiting for its
// parent to collect it).
bool process_runs(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  return line[close + 2] != 'Z' && line[close + 2] != 'X';
}

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

// How many connections one wake-up of the listening socket accepts before the event loop gets
// its turn again; the rest wait in the socket's queue.
constexpr int kAcceptsPerWakeUp = 64;

}  // namespace

WindowLink& system_window_link() {
  static SocketWindowLink link;
  return link;
}

namespace {
std::unique_ptr<WindowLink>& installed_link() {
  static std::unique_ptr<WindowLink> link;
  return link;
}
}  // namespace

WindowLink& window_link() {
  auto& installed = installed_link();
  return installed ? *installed : system_window_link();
}

std::unique_ptr<WindowLink> set_window_link(std::unique_ptr<WindowLink> link) {
  return std::exchange(installed_link(), std::move(link));
}

std::filesystem::path raise_socket_path(int pid) {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return {};
  return std::filesystem::path(runtime.toStdString()) /
         ("keepwell-" + std::to_string(pid) + ".sock");
}

int remove_stale_raise_sockets() {
  const std::filesystem::path own = raise_socket_path(static_cast<int>(::getpid()));
  if (own.empty()) return 0;
  int removed = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(own.parent_path(), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    const int pid = pid_of_socket_name(path.filename().string());
    if (pid <= 0 || pid == ::getpid()) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    if (process_runs(pid)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  if (removed > 0) {
    log::debug("keepwell", "Removed raise sockets of ended processes",
               {{"count", std::to_string(removed)}});
  }
  return removed;
}

void bring_window_forward(QWindow* window) {
  if (window == nullptr) return;
  const Qt::WindowStates states = window->windowStates();
  if (states & Qt::WindowMinimized) window->setWindowStates(states & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->requestActivate();
}

struct WindowRaiseServer::Connection {
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  std::chrono::steady_clock::time_point opened;
  QByteArray received;
};

WindowRaiseServer::WindowRaiseServer(QWindow* window)
    : QObject(window), window_(window), path_(raise_socket_path(static_cast<int>(::getpid()))) {
  accept_retry_ = new QTimer(this);
  accept_retry_->setSingleShot(true);
  accept_retry_->setInterval(kRaiseAcceptRetryMs);
  connect(accept_retry_, &QTimer::timeout, this, [this] {
    if (listen_notifier_ != nullptr) listen_notifier_->setEnabled(true);
  });
  idle_sweep_ = new QTimer(this);
  idle_sweep_->setInterval(kRaiseIdleMs / 4);
  connect(idle_sweep_, &QTimer::timeout, this, [this] { close_idle_connections(); });
  if (window == nullptr) return;
  // Only the signal's own argument is used: the window may be in its destructor.
  connect(window, &QWindow::visibleChanged, this, [this](bool visible) { set_listening(visible); });
  set_listening(window->isVisible());
}

WindowRaiseServer::~WindowRaiseServer() { set_listening(false); }

void WindowRaiseServer::set_listening(bool on) {
  if (!on) {
    while (!connections_.empty()) close_connection(connections_.front().get());
    if (listen_fd_ < 0) return;
    delete listen_notifier_;
    listen_notifier_ = nullptr;
    accept_retry_->stop();
    ::close(listen_fd_);
    listen_fd_ = -1;
    // Only the file this server made: another may have taken the name since.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_dev) == bound_dev_ &&
        static_cast<std::uint64_t>(st.st_ino) == bound_ino_) {
      ::unlink(path_.c_str());
    }
    return;
  }
  if (listen_fd_ >= 0 || path_.empty()) return;
  const auto unavailable = [this](int error) {
    log::debug("keepwell", "Window raise socket unavailable",
               {{"path", path_.string()}, {"error", std::strerror(error)}});
  };
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path_.native().size() >= sizeof addr.sun_path) return unavailable(ENAMETOOLONG);
  std::memcpy(addr.sun_path, path_.c_str(), path_.native().size() + 1);

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return unavailable(errno);
  // A file under our own pid can only be left by an earlier process that had it.
  ::unlink(path_.c_str());
  struct stat st {};
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(path_.c_str(), S_IRUSR | S_IWUSR) != 0 || ::lstat(path_.c_str(), &st) != 0 ||
      ::listen(fd, 16) != 0) {
    const int e = errno;
    ::close(fd);
    return unavailable(e);
  }
  listen_fd_ = fd;
  bound_dev_ = static_cast<std::uint64_t>(st.st_dev);
  bound_ino_ = static_cast<std::uint64_t>(st.st_ino);
  listen_notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(listen_notifier_, &QSocketNotifier::activated, this, [this] { accept_pending(); });
}

void WindowRaiseServer::accept_pending() {
  for (int n = 0; n < kAcceptsPerWakeUp && listen_fd_ >= 0; ++n) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      if (e == EINTR || e == ECONNABORTED) continue;
      if (e == EAGAIN || e == EWOULDBLOCK) return;
      // Out of file descriptors or memory: the server stays and tries again in a moment (the
      // waiting connection would otherwise wake us at once, again and again).
      if (!accept_failing_) {
        log::warn("keepwell", "Window raise socket cannot accept a connection now; retrying",
                  {{"error", std::strerror(e)}});
      }
      accept_failing_ = true;
      listen_notifier_->setEnabled(false);
      accept_retry_->start();
      return;
    }
    accept_failing_ = false;
    if (!peer_is_same_user(fd)) {
      ::close(fd);
      continue;
    }
    if (connections_.size() >= kMaxRaiseConnections) close_connection(connections_.front().get());
    auto connection = std::make_unique<Connection>();
    Connection* c = connection.get();
    c->fd = fd;
    c->opened = std::chrono::steady_clock::now();
    c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // Looked up by its notifier: a wake-up that comes after the connection closed finds none.
    connect(c->notifier, &QSocketNotifier::activated, this, [this, notifier = c->notifier] {
      for (const auto& open : connections_) {
        if (open->notifier == notifier) return read_request(open.get());
      }
    });
    connections_.push_back(std::move(connection));
    if (!idle_sweep_->isActive()) idle_sweep_->start();
    // Data that arrived with the connection.
    read_request(c);
  }
}

void WindowRaiseServer::read_request(Connection* connection) {
  char buffer[kMaxRequestBytes + 1];
  const ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) return close_connection(connection);  // closed by the client, or failed
  connection->received.append(buffer, static_cast<qsizetype>(n));
  const qsizetype end = connection->received.indexOf('\n');
  if (end < 0) {
    if (connection->received.size() > kMaxRequestBytes) close_connection(connection);
    return;
  }
  const bool raise = connection->received.left(end + 1) == QByteArray(kRaiseRequest);
  close_connection(connection);
  if (raise && window_ != nullptr) {
    bring_window_forward(window_);
    Q_EMIT raised();
  }
}

void WindowRaiseServer::close_connection(Connection* connection) {
  auto it = std::find_if(connections_.begin(), connections_.end(),
                         [connection](const auto& c) { return c.get() == connection; });
  if (it == connections_.end()) return;
  // The notifier may be the one whose signal is being handled: it goes later, disabled.
  connection->notifier->setEnabled(false);
  connection->notifier->deleteLater();
  ::close(connection->fd);
  connections_.erase(it);
  if (connections_.empty()) idle_sweep_->stop();
}

void WindowRaiseServer::close_idle_connections() {
  const auto cutoff = std::chrono::steady_clock::now() - std::chrono::milliseconds(kRaiseIdleMs);
  while (!connections_.empty() && connections_.front()->opened <= cutoff) {
    close_connection(connections_.front().get());
  }
}

}  // namespace kw::platform
