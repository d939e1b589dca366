// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs: fork, exec without a shell, wait.
#include "platform/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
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
  execvp(program, argv);
  int e = errno;
  (void)!write(report_fd, &e, sizeof e);
  _exit(127);
}

// Waits for the child; returns its exit status or 128 + its signal.
int wait_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int spawn_wait(const std::string& program, const std::vector<std::string>& args, std::string* reason) {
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

  close(fds[1]);
  int child_errno = 0;
  ssize_t got;
  do {
    got = read(fds[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  close(fds[0]);
  int status = wait_child(pid);
  if (got == static_cast<ssize_t>(sizeof child_errno)) {
    if (reason) *reason = std::strerror(child_errno);
    return -1;
  }
  return status;
}
