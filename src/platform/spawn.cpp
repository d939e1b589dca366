// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs: fork, exec without a shell, wait.
#include "platform/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/session.h"

namespace {

// Logs the argument list as "spawn ARG0 ARG1 ...".
void log_spawn(const std::vector<std::string>& args) {
  std::string line = "spawn";
  for (const std::string& a : args) line += " " + a;
  session_log("%s", line.c_str());
}

// In the child: stdin from /dev/null, then the program; on failure the
// error number goes back through the pipe. Never returns.
[[noreturn]] void run_child(const char* program, char* const* argv, int report_fd) {
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0) {
    int e = errno;
    (void)!write(report_fd, &e, sizeof e);
    _exit(127);
  }
  if (null_fd != STDIN_FILENO) close(null_fd);
  setpgid(0, 0);  // a group of its own: stopping it stops what it started
  execvp(program, argv);
  int e = errno;
  (void)!write(report_fd, &e, sizeof e);
  _exit(127);
}

// A child's wait status as an exit status, or 128 + its signal.
int exit_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

namespace {

// The monotonic clock in seconds.
double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// In the child of spawn_capture: the limits set, standard output on out_fd,
// input and error on /dev/null, then the program. Never returns.
[[noreturn]] void run_bounded_child(const char* program, char* const* argv, const SpawnLimits& limits,
                                    int out_fd, int report_fd) {
  rlimit memory{static_cast<rlim_t>(limits.memory_bytes), static_cast<rlim_t>(limits.memory_bytes)};
  rlim_t cpu = static_cast<rlim_t>(limits.seconds) + 1;
  rlimit processor{cpu, cpu};
  rlimit core{0, 0};
  int null_fd = open("/dev/null", O_RDWR);
  bool ready = null_fd >= 0 && dup2(null_fd, STDIN_FILENO) >= 0 && dup2(null_fd, STDERR_FILENO) >= 0 &&
               dup2(out_fd, STDOUT_FILENO) >= 0 && setrlimit(RLIMIT_AS, &memory) == 0 &&
               setrlimit(RLIMIT_CPU, &processor) == 0 && setrlimit(RLIMIT_CORE, &core) == 0;
  if (ready) execv(program, argv);
  int e = errno;
  (void)!write(report_fd, &e, sizeof e);
  _exit(127);
}

// Gathers the child's output until it closes it or a limit is reached;
// returns SPAWN_EXITED when the output ended by itself.
SpawnEnd gather_output(int fd, const SpawnLimits& limits, std::string* output) {
  double deadline = now_seconds() + limits.seconds;
  char buffer[65536];
  for (;;) {
    double left = deadline - now_seconds();
    if (left <= 0) return SPAWN_TIMED_OUT;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return SPAWN_EXITED;
    if (output->size() + static_cast<size_t>(got) > limits.output_bytes) return SPAWN_TOO_MUCH;
    output->append(buffer, static_cast<size_t>(got));
  }
}

// Waits for a child whose output has ended, at most until the time limit
// from now; kills it when it does not end by then.
SpawnResult reap_bounded(pid_t pid, const SpawnLimits& limits) {
  double deadline = now_seconds() + limits.seconds;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return {SPAWN_NOT_STARTED, errno};
    if (now_seconds() > deadline) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return {SPAWN_TIMED_OUT, 0};
    }
    usleep(1000);
  }
  if (WIFSIGNALED(status)) {
    // The processor limit ends it with SIGXCPU (or SIGKILL past the hard limit): a hang.
    int sig = WTERMSIG(status);
    return {sig == SIGXCPU ? SPAWN_TIMED_OUT : SPAWN_SIGNALLED, sig};
  }
  return {SPAWN_EXITED, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Reads the errno a child sends through fd when its exec fails (nothing
// comes when the exec closes the pipe), then closes fd; true when one came.
bool child_exec_failed(int fd, int* child_errno) {
  ssize_t got;
  do {
    got = read(fd, child_errno, sizeof *child_errno);
  } while (got < 0 && errno == EINTR);
  close(fd);
  return got == static_cast<ssize_t>(sizeof *child_errno);
}

}  // namespace

SpawnResult spawn_capture(const std::string& program, const std::vector<std::string>& args,
                          const SpawnLimits& limits, std::string* output) {
  output->clear();
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2], report[2];
  if (pipe2(out, O_CLOEXEC) < 0) return {SPAWN_NOT_STARTED, errno};
  if (pipe2(report, O_CLOEXEC) < 0) {
    int e = errno;
    close(out[0]);
    close(out[1]);
    return {SPAWN_NOT_STARTED, e};
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) run_bounded_child(program.c_str(), argv.data(), limits, out[1], report[1]);
  int fork_error = errno;
  close(out[1]);
  close(report[1]);
  if (pid < 0) {
    close(out[0]);
    close(report[0]);
    return {SPAWN_NOT_STARTED, fork_error};
  }
  SpawnEnd ended = gather_output(out[0], limits, output);
  close(out[0]);
  SpawnResult result;
  if (ended != SPAWN_EXITED) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result = {ended, 0};
  } else {
    result = reap_bounded(pid, limits);
  }
  int child_errno = 0;
  if (child_exec_failed(report[0], &child_errno)) return {SPAWN_NOT_STARTED, child_errno};
  return result;
}

namespace {

// Waits for the child, asking keep_going (when given) about every 50 ms;
// its exit status, -1 when the wait fails, SPAWN_STOPPED when it was stopped.
int wait_watched(pid_t pid, bool (*keep_going)(double, void*), void* context) {
  double start = now_seconds();
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, keep_going ? WNOHANG : 0);
    if (r == pid) return exit_status(status);
    if (r < 0 && errno != EINTR) return -1;
    if (r == 0) {
      if (!keep_going(now_seconds() - start, context)) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return SPAWN_STOPPED;
      }
      usleep(50000);
    }
  }
}

}  // namespace

int spawn_wait(const std::string& program, const std::vector<std::string>& args, std::string* reason) {
  return spawn_wait_watched(program, args, reason, nullptr, nullptr);
}

int spawn_wait_watched(const std::string& program, const std::vector<std::string>& args, std::string* reason,
                       bool (*keep_going)(double seconds, void* context), void* context) {
  log_spawn(args);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) {
    if (reason) *reason = std::strerror(errno);
    return -1;
  }
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(fds[0]);
    close(fds[1]);
    if (reason) *reason = std::strerror(e);
    return -1;
  }
  if (pid == 0) run_child(program.c_str(), argv.data(), fds[1]);
  setpgid(pid, pid);  // as the child does: whichever runs first

  close(fds[1]);
  int child_errno = 0;
  bool failed = child_exec_failed(fds[0], &child_errno);
  int status = wait_watched(pid, keep_going, context);
  if (failed) {
    if (reason) *reason = std::strerror(child_errno);
    return -1;
  }
  return status;
}
