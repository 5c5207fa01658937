#include "platform/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWindow>

#include <cerrno>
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

bool peer_is_same_user(QLocalSocket* socket) {
  ucred cred{};
  socklen_t len = sizeof cred;
  const auto fd = static_cast<int>(socket->socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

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

WindowRaiseServer::WindowRaiseServer(QWindow* window)
    : QObject(window), window_(window), path_(raise_socket_path(static_cast<int>(::getpid()))) {
  if (window == nullptr) return;
  // Only the signal's own argument is used: the window may be in its destructor.
  connect(window, &QWindow::visibleChanged, this, [this](bool visible) { set_listening(visible); });
  set_listening(window->isVisible());
}

WindowRaiseServer::~WindowRaiseServer() { set_listening(false); }

bool WindowRaiseServer::is_listening() const { return server_ != nullptr && server_->isListening(); }

void WindowRaiseServer::set_listening(bool on) {
  if (!on) {
    if (server_ != nullptr) {
      server_->close();  // removes the socket file
      delete server_;
      server_ = nullptr;
    }
    return;
  }
  if (server_ != nullptr || path_.empty()) return;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QString::fromStdString(path_.string());
  // A file under our own pid can only be left by an earlier process that had it.
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) {
    log::debug("keepwell", "Window raise socket unavailable",
               {{"path", path_.string()}, {"error", server_->errorString().toStdString()}});
    delete server_;
    server_ = nullptr;
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] { accept_pending(); });
}

void WindowRaiseServer::accept_pending() {
  while (server_ != nullptr && server_->hasPendingConnections()) {
    QLocalSocket* socket = server_->nextPendingConnection();
    if (socket == nullptr) break;
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peer_is_same_user(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
    // Data that arrived with the connection.
    if (socket->bytesAvailable() > 0) read_request(socket);
  }
}

void WindowRaiseServer::read_request(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(kMaxRequestBytes + 1);
  socket->disconnectFromServer();
  if (line == QByteArray(kRaiseRequest) && window_ != nullptr) {
    bring_window_forward(window_);
    Q_EMIT raised();
  }
}

}  // namespace kw::platform
