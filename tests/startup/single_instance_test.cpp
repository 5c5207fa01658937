#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/single_instance.h"
#include "startup/single_instance.h"
#include "support/test_env.h"
#include "support/wait.h"

namespace kw::startup {
namespace {

namespace fs = std::filesystem;
using platform::ProcessInfo;

class FakeProcessTable : public platform::ProcessTable {
 public:
  std::vector<ProcessInfo> entries;
  bool fail = false;
  std::vector<ProcessInfo> list() override {
    if (fail) throw std::runtime_error("no process table");
    return entries;
  }
};

class FakeWindowLink : public platform::WindowLink {
 public:
  std::set<int> with_window;
  bool refuse_front = false;
  std::vector<int> asked, brought;
  bool has_visible_window(int pid) override {
    asked.push_back(pid);
    return with_window.count(pid) > 0;
  }
  bool bring_to_front(int pid) override {
    brought.push_back(pid);
    return !refuse_front;
  }
};

constexpr int kOwnPid = 100;

TEST(SingleInstanceCheck, FindsTheFirstOtherCopyThatShowsAWindow) {
  struct Case {
    const char* name;
    std::string own_exe;
    std::vector<ProcessInfo> table;
    std::set<int> windows;
    bool expected;
    std::vector<int> asked, brought;
  };
  const std::vector<Case> cases = {
      {"own entry never taken", "/opt/kw/Keepwell", {{kOwnPid, "Keepwell"}}, {kOwnPid}, false, {}, {}},
      {"other letter case matches", "/opt/kw/keepwell", {{7, "KEEPWELL"}}, {7}, true, {7}, {7}},
      {"other name does not match", "/opt/kw/keepwell",
       {{7, "keepwell2"}, {8, "keepwel"}, {9, "keepwell.exe"}}, {7, 8, 9}, false, {}, {}},
      {"only ASCII letters are folded", "/opt/kw/kéepwell", {{7, "KÉEPWELL"}}, {7}, false, {}, {}},
      {"a match without a window is passed over", "/opt/kw/keepwell",
       {{7, "keepwell"}, {kOwnPid, "keepwell"}, {8, "Keepwell"}, {9, "keepwell"}}, {8, 9}, true,
       {7, 8}, {8}},
      {"matches without windows only", "/opt/kw/keepwell", {{7, "keepwell"}, {8, "keepwell"}}, {},
       false, {7, 8}, {}},
      {"no final component", "/", {{7, ""}}, {7}, false, {}, {}},
      {"final component not UTF-8", "/opt/kw/\xFFkeepwell", {{7, "\xFFkeepwell"}}, {7}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProcessTable table;
    table.entries = c.table;
    FakeWindowLink link;
    link.with_window = c.windows;
    EXPECT_EQ(check_single_instance(c.own_exe, table, link, kOwnPid), c.expected);
    EXPECT_EQ(link.asked, c.asked);
    EXPECT_EQ(link.brought, c.brought);
  }
}

TEST(SingleInstanceCheck, FailuresCountAsNoOtherCopyAndARefusedRaiseStillHandsOver) {
  FakeWindowLink link;
  link.with_window = {7};
  FakeProcessTable broken;
  broken.fail = true;
  EXPECT_FALSE(check_single_instance("/opt/kw/keepwell", broken, link, kOwnPid));

  FakeProcessTable table;
  table.entries = {{7, "keepwell"}};
  link.refuse_front = true;
  EXPECT_TRUE(check_single_instance("/opt/kw/keepwell", table, link, kOwnPid));
}

// The real process table with an installed link: a running `sleep` is found by its name in
// other letter case, and only the process the link reports a window for is brought forward.
TEST(SingleInstanceCheck, ReadsTheProcessTableAndUsesTheInstalledLink) {
  QProcess sleeper;
  sleeper.start("sleep", {"30"});
  ASSERT_TRUE(sleeper.waitForStarted(10000));
  const int pid = static_cast<int>(sleeper.processId());
  auto fake = std::make_unique<FakeWindowLink>();
  FakeWindowLink* link = fake.get();
  link->with_window = {pid};
  auto previous = platform::set_window_link(std::move(fake));
  const bool handed_over = check_single_instance("/somewhere/else/SLEEP");
  auto installed = platform::set_window_link(std::move(previous));
  sleeper.kill();
  sleeper.waitForFinished(5000);
  EXPECT_TRUE(handed_over);
  EXPECT_EQ(link->brought, std::vector<int>{pid});
  EXPECT_EQ(link->asked.back(), pid);
  EXPECT_EQ(&platform::window_link(), &platform::system_window_link());
}

TEST(SingleInstanceCheck, OwnExecutableIsFound) {
  auto exe = current_executable();
  ASSERT_TRUE(exe.ok()) << exe.error();
  EXPECT_EQ(exe->filename(), "test_startup");
  EXPECT_TRUE(exe->is_absolute());
}

// A client connected to the raise socket of this process, or -1.
int connect_raise_socket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// True when the server has closed its end of the connection.
bool closed_by_server(int fd) {
  pollfd p{fd, POLLIN, 0};
  char c;
  return ::poll(&p, 1, 0) == 1 && ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}

// The raise socket of this process, served for a real (offscreen) window.
class RaiseSocketTest : public ::testing::Test {
 protected:
  fs::path own_socket() { return platform::raise_socket_path(platform::current_pid()); }
  platform::WindowLink& link() { return platform::system_window_link(); }
};

TEST_F(RaiseSocketTest, ServedOnlyWhileTheWindowIsShown) {
  auto window = std::make_unique<QWindow>();
  window->resize(200, 100);
  platform::WindowRaiseServer* server = serve_window_raise(window.get());
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->is_listening());
  EXPECT_FALSE(link().has_visible_window(platform::current_pid()));

  window->show();
  ASSERT_TRUE(server->is_listening());
  struct stat st {};
  ASSERT_EQ(::lstat(own_socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is for this user only";
  EXPECT_TRUE(link().has_visible_window(platform::current_pid()));

  window->hide();
  EXPECT_FALSE(link().has_visible_window(platform::current_pid()));
  EXPECT_FALSE(fs::exists(own_socket()));

  window->show();
  EXPECT_TRUE(link().has_visible_window(platform::current_pid()));
  window.reset();  // the server goes with its window, and the socket with it
  EXPECT_FALSE(fs::exists(fs::symlink_status(own_socket())));
  EXPECT_FALSE(link().has_visible_window(platform::current_pid()));
}

TEST_F(RaiseSocketTest, RaiseRequestRestoresAMinimisedWindow) {
  QWindow window;
  window.resize(200, 100);
  auto* server = serve_window_raise(&window);
  window.show();
  window.setWindowStates(Qt::WindowMinimized);
  QSignalSpy raised(server, &platform::WindowRaiseServer::raised);

  ASSERT_TRUE(link().bring_to_front(platform::current_pid()));
  ASSERT_TRUE(raised.wait(test::kWaitMs));
  EXPECT_EQ(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));
  EXPECT_TRUE(window.isVisible());

  // Anything else on the socket does nothing: once the server has read the line and closed
  // the connection, the window is still minimised.
  window.setWindowStates(Qt::WindowMinimized);
  const int fd = connect_raise_socket(own_socket());
  ASSERT_GE(fd, 0);
  const char junk[] = "minimise\n";
  ASSERT_EQ(::write(fd, junk, sizeof junk - 1), static_cast<ssize_t>(sizeof junk - 1));
  test::wait_until([fd] { return closed_by_server(fd); }, "the server to close the connection");
  ::close(fd);
  EXPECT_EQ(raised.count(), 1);
  EXPECT_EQ(window.windowStates(), Qt::WindowStates(Qt::WindowMinimized));
}

TEST_F(RaiseSocketTest, IdleConnectionsAreBoundedAndClosedAfterAShortTime) {
  QWindow window;
  window.resize(200, 100);
  auto* server = serve_window_raise(&window);
  window.show();
  QSignalSpy raised(server, &platform::WindowRaiseServer::raised);

  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(connect_raise_socket(own_socket()));
    ASSERT_GE(idle.back(), 0);
    QCoreApplication::processEvents();
  }
  // Connections are taken in order, and each one taken beyond the limit closes the oldest:
  // the last one left out has gone once the newest is in.
  const int last_left_out = idle[idle.size() - platform::kMaxRaiseConnections - 1];
  test::wait_until([last_left_out] { return closed_by_server(last_left_out); },
                   "the server to take every connection");
  EXPECT_LE(server->open_connections(), platform::kMaxRaiseConnections);
  // The oldest went first to make room; the newest are still open.
  EXPECT_TRUE(closed_by_server(idle.front()));
  EXPECT_FALSE(closed_by_server(idle.back()));

  // A request still gets through while they are open, and none stays past the idle time.
  ASSERT_TRUE(link().bring_to_front(platform::current_pid()));
  ASSERT_TRUE(raised.wait(test::kWaitMs));
  test::wait_until([&] { return server->open_connections() == 0; }, "the idle connections to close");
  EXPECT_TRUE(closed_by_server(idle.back()));
  for (int fd : idle) ::close(fd);
}

// With no file descriptor left the server cannot accept: it stays, keeps its socket file, and
// serves the waiting request once descriptors are free again.
TEST_F(RaiseSocketTest, AFailedAcceptNeverClosesTheServer) {
  QWindow window;
  window.resize(200, 100);
  auto* server = serve_window_raise(&window);
  window.show();
  ASSERT_TRUE(server->is_listening());
  QSignalSpy raised(server, &platform::WindowRaiseServer::raised);
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, own_socket().c_str());

  // The sanitizer's runtime needs descriptors of its own to check the object of a call on a type
  // it has not met before; the types the server calls while none is free are met here first.
  {
    QSocketNotifier notifier(client, QSocketNotifier::Read);
    notifier.setEnabled(false);
    QTimer timer;
    timer.start(1000);
    timer.stop();
  }

  // Every descriptor the process may open is taken. Only plain calls run here until they are
  // free again.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  int highest = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    highest = std::max(highest, std::stoi(e.path().filename().string()));
  }
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(highest + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;
  for (int fd; (fd = ::dup(client)) >= 0;) fillers.push_back(fd);

  const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  const bool sent = connected && ::write(client, platform::kRaiseRequest,
                                         sizeof platform::kRaiseRequest - 1) > 0;
  // A quiet window on purpose: the server meets a few failed accepts in it, and the checks
  // below are that it neither closed nor served anything meanwhile.
  QTest::qWait(3 * platform::kRaiseAcceptRetryMs);
  struct stat st {};
  const bool socket_file = ::lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode);

  for (int fd : fillers) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  // A server that gave up on the failed accept is closed for good: it does not listen again.
  const bool listening = server->is_listening();
  const int raised_early = static_cast<int>(raised.count());
  ASSERT_TRUE(connected);
  ASSERT_TRUE(sent);
  EXPECT_FALSE(fillers.empty());
  EXPECT_TRUE(listening);
  EXPECT_TRUE(socket_file);
  EXPECT_EQ(raised_early, 0) << "the connection waited: no descriptor to take it";
  EXPECT_TRUE(raised.count() > 0 || raised.wait(test::kWaitMs)) << "served once descriptors are free";
  ::close(client);
}

TEST_F(RaiseSocketTest, LeftoverSocketFileOfAnEndedProcessIsNoWindow) {
  // A socket file that nobody listens on any more, as a killed copy leaves it.
  const int pid = 999999;
  const fs::path path = platform::raise_socket_path(pid);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  EXPECT_FALSE(link().has_visible_window(pid));
  EXPECT_FALSE(link().bring_to_front(pid));
  fs::remove(path);

  // A plain file under that name is not a socket.
  std::ofstream(path) << "x";
  EXPECT_FALSE(link().has_visible_window(pid));
  fs::remove(path);
}

// A socket file bound under `path` and left behind, as a killed process leaves it.
void leave_socket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(fd);
}

TEST_F(RaiseSocketTest, LeftoversOfEndedProcessesAreRemovedAndNothingElse) {
  // A child that has ended but is not collected yet still has its /proc entry.
  const pid_t zombie = ::fork();
  ASSERT_GE(zombie, 0);
  if (zombie == 0) ::_exit(0);
  // Wait until it has ended, without collecting it.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);

  const fs::path dir = own_socket().parent_path();
  const fs::path ended = platform::raise_socket_path(999999);
  const fs::path zombie_socket = platform::raise_socket_path(zombie);
  const fs::path running = platform::raise_socket_path(static_cast<int>(::getppid()));
  const fs::path plain_file = platform::raise_socket_path(999998);
  const fs::path link = platform::raise_socket_path(999997);
  const fs::path odd_names[] = {dir / "keepwell-abc.sock", dir / "keepwell-0999999.sock",
                                dir / "other-999996.sock"};
  leave_socket(ended);
  leave_socket(zombie_socket);
  leave_socket(running);
  std::ofstream(plain_file) << "x";
  leave_socket(dir / "target.sock");
  fs::create_symlink(dir / "target.sock", link);
  for (const fs::path& p : odd_names) leave_socket(p);

  EXPECT_EQ(platform::remove_stale_raise_sockets(), 2);
  ::waitpid(zombie, nullptr, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(ended)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(zombie_socket)));
  // A running process keeps its socket; files that are no socket of ours stay.
  for (const fs::path& kept : {running, plain_file, link, dir / "target.sock", odd_names[0],
                               odd_names[1], odd_names[2]}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
    fs::remove(kept);
  }
}

// Two real processes of one test-only executable: the first shows a window and serves its
// socket; the second finds it, brings it forward and ends with success without touching a file.
class TwoProcessTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& p : processes_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  QProcess& start(const QStringList& args, const fs::path& dir) {
    fs::create_directories(dir / "home");
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString((dir / "home").string()));
    env.insert("USERPROFILE", QString::fromStdString((dir / "home").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(QString::fromStdString(dir.string()));
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(KW_STARTUP_PROBE, args);
    EXPECT_TRUE(p->waitForStarted(10000));
    processes_.push_back(std::move(p));
    return *processes_.back();
  }

  static std::vector<fs::path> files_under(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path());
    return out;
  }

  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(TwoProcessTest, SecondLaunchBringsTheFirstForwardAndEndsWithSuccess) {
  const fs::path a_dir = test::work_dir() / "a";
  const fs::path b_dir = test::work_dir() / "b";
  QProcess& a = start({"single-instance", "--minimised"}, a_dir);
  QByteArray a_out;
  ASSERT_TRUE(test::read_output_until(a, a_out, "serving")) << a_out.toStdString();
  EXPECT_TRUE(fs::exists(a_dir / "started"));

  QProcess& b = start({"single-instance"}, b_dir);
  ASSERT_TRUE(b.waitForFinished(20000));
  const QByteArray b_out = b.readAll();
  EXPECT_EQ(b.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(b.exitCode(), 0);
  EXPECT_TRUE(b_out.contains("Existing Keepwell instance recovered; exiting duplicate launch"))
      << b_out.toStdString();
  EXPECT_FALSE(b_out.contains("serving"));
  EXPECT_EQ(files_under(b_dir), std::vector<fs::path>{b_dir / "home"}) << "the duplicate wrote nothing";

  ASSERT_TRUE(test::read_output_until(a, a_out, "raised")) << a_out.toStdString();
  EXPECT_TRUE(a_out.contains("raised minimised=0")) << a_out.toStdString();
}

// Thousands of idle connections to a running copy's raise socket, held open by another
// process: the copy keeps only a few of them open, goes on serving its window, and a second
// launch still hands over to it.
TEST_F(TwoProcessTest, ThousandsOfIdleConnectionsNeitherExhaustNorCloseTheSocket) {
  QProcess& a = start({"single-instance"}, test::work_dir() / "a");
  QByteArray a_out;
  ASSERT_TRUE(test::read_output_until(a, a_out, "serving")) << a_out.toStdString();
  const auto a_pid = static_cast<int>(a.processId());
  const fs::path socket = platform::raise_socket_path(a_pid);
  const auto open_fds = [a_pid] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/" + std::to_string(a_pid) + "/fd")) ++n;
    return n;
  };
  const int fds_before = open_fds();

  std::vector<int> idle;
  constexpr int kConnections = 3000;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket.c_str());
  for (int i = 0; i < kConnections; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0) << i;
    // A full queue refuses at once; the copy empties it in a moment.
    const QDeadlineTimer deadline(test::kWaitMs);
    while (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ASSERT_EQ(errno, EAGAIN) << i << ": " << std::strerror(errno);
      ASSERT_FALSE(deadline.hasExpired()) << "the copy stopped accepting at connection " << i;
      ::usleep(1000);
    }
    idle.push_back(fd);
  }
  EXPECT_LE(open_fds(), fds_before + static_cast<int>(platform::kMaxRaiseConnections) + 8);
  struct stat st {};
  EXPECT_EQ(::lstat(socket.c_str(), &st), 0) << "the socket file stays";

  QProcess& b = start({"single-instance"}, test::work_dir() / "b");
  ASSERT_TRUE(b.waitForFinished(20000));
  const QByteArray b_out = b.readAll();
  EXPECT_EQ(b.exitCode(), 0);
  EXPECT_TRUE(b_out.contains("Existing Keepwell instance recovered; exiting duplicate launch"))
      << b_out.toStdString();
  EXPECT_TRUE(test::read_output_until(a, a_out, "raised")) << a_out.toStdString();
  for (int fd : idle) ::close(fd);
}

TEST_F(TwoProcessTest, CopyWithoutAShownWindowIsNotTakenOver) {
  QProcess& a = start({"single-instance", "--no-window"}, test::work_dir() / "a");
  QByteArray a_out;
  ASSERT_TRUE(test::read_output_until(a, a_out, "waiting")) << a_out.toStdString();

  QProcess& b = start({"single-instance"}, test::work_dir() / "b");
  QByteArray b_out;
  EXPECT_TRUE(test::read_output_until(b, b_out, "serving")) << b_out.toStdString();
  EXPECT_FALSE(b_out.contains("Existing Keepwell instance recovered"));
}

TEST_F(TwoProcessTest, KilledCopiesLeaveNoSocketsBehind) {
  const fs::path runtime = platform::raise_socket_path(platform::current_pid()).parent_path();
  auto ours = [&runtime] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(runtime)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("keepwell-") && name != platform::raise_socket_path(platform::current_pid()).filename()) {
        names.insert(name);
      }
    }
    return names;
  };
  for (int round = 0; round < 4; ++round) {
    QProcess& p = start({"single-instance"}, test::work_dir() / ("run" + std::to_string(round)));
    QByteArray out;
    ASSERT_TRUE(test::read_output_until(p, out, "serving")) << out.toStdString();
    const std::string own = "keepwell-" + std::to_string(p.processId()) + ".sock";
    EXPECT_EQ(ours(), std::set<std::string>{own}) << "round " << round;
    p.kill();
    ASSERT_TRUE(p.waitForFinished(test::kWaitMs));
    EXPECT_EQ(ours(), std::set<std::string>{own}) << "a killed copy cannot remove its socket";
  }
}

}  // namespace
}  // namespace kw::startup
