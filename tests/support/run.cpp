// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-program test helpers.
#include "support/run.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Runs the whole program as a child process and collects its exit status, output, log and screen
// dump. run_respiro keeps those files in one scratch directory and, when no working directory is
// given, starts the child in a second one filled by copy_lab_files; both are removed on return.
// ScratchDir and InDirectory undo their work in their destructors, so a directory that is worked
// in must outlive the InDirectory that entered it.
ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/respiro-test-XXXXXX";
  char* p = mkdtemp(tmpl);
  path = p ? p : "/tmp";
}

ScratchDir::~ScratchDir() {
  // When mkdtemp fails the path is plain "/tmp", which lacks this prefix, so the removal below
  // cannot reach /tmp itself.
  if (path.rfind("/tmp/respiro-test-", 0) == 0) {
    // A test may take permissions away from its directories, and rm cannot empty a directory it
    // may not write to, so they are given back first.
    std::string cmd = "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
}

InDirectory::InDirectory(const std::string& path) {
  char buf[4096];
  before = getcwd(buf, sizeof buf) ? buf : "/";
  entered = chdir(path.c_str()) == 0;
  if (!entered) ADD_FAILURE() << "cannot work in " << path;
}

InDirectory::~InDirectory() {
  if (chdir(before.c_str()) != 0) ADD_FAILURE() << "cannot return to " << before;
}

std::string source_dir() { return RESPIRO_SOURCE_DIR; }

std::string real_recording(const std::string& name) {
  std::string shared = source_dir() + "/../shared/recordings/";
  if (access((shared + name).c_str(), R_OK) == 0) return shared + name;
  return source_dir() + "/tests/data/recordings/" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

void copy_lab_files(const std::string& dir) {
  std::string lab = source_dir() + "/lab";
  DIR* d = opendir(lab.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // Subdirectories are left out. stat follows links, so a link to a regular file is copied as
    // its contents.
    if (stat((lab + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      write_file(dir + "/" + name, read_file(lab + "/" + name));
  }
  closedir(d);
}

Screen read_pgm(const std::string& path) {
  Screen s;
  std::string data = read_file(path);
  int w = 0, h = 0, maxv = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P5\n%d %d\n%d\n%n", &w, &h, &maxv, &consumed) != 3 || consumed == 0)
    return s;
  if (data.size() < static_cast<size_t>(consumed) + static_cast<size_t>(w) * h) return s;
  s.width = w;
  s.height = h;
  s.pixels.assign(data.begin() + consumed, data.begin() + consumed + static_cast<long>(w) * h);
  return s;
}

RunResult run_respiro(const RunOptions& o) {
  ScratchDir io;
  std::string cwd = o.cwd;
  ScratchDir lab_copy;
  if (cwd.empty()) {
    copy_lab_files(lab_copy.path);
    cwd = lab_copy.path;
  }
  std::vector<std::string> args = {o.program.empty() ? std::string(RESPIRO_BIN) : o.program};
  if (o.headless) args.push_back("--headless");
  args.insert(args.end(),
              {"--keys", o.keys, "--dump", io.file("screen.pgm"), "--log", io.file("events.log")});
  args.insert(args.end(), o.extra_args.begin(), o.extra_args.end());
  // Standard input is a file even when the text is empty, so the child meets end of file instead
  // of waiting on a terminal.
  write_file(io.file("stdin"), o.stdin_text);

  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves by _exit so that it neither runs the test process's exit handlers nor
    // flushes its copied buffers. A status of 126 means the directory could not be entered, 127
    // that the program could not be started.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int in = open(io.file("stdin").c_str(), O_RDONLY);
    int out = open(io.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(io.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("RESPIRO_LAB", cwd.c_str(), 1);  // the run works where it starts, nr.lab or not
    // Set after RESPIRO_LAB, so an entry in o.env can replace it.
    for (const auto& [k, v] : o.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until execv; the list has to end with
    // a null pointer.
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  RunResult r;
  int status = 0;
  // The files are read only after the child has ended, when it can write no more to them.
  waitpid(pid, &status, 0);
  // A child killed by a signal reports 128 plus its number, as shells do: signal 11 gives 139.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(io.file("stdout"));
  r.err = read_file(io.file("stderr"));
  r.log = read_file(io.file("events.log"));
  r.screen = read_pgm(io.file("screen.pgm"));
  return r;
}
