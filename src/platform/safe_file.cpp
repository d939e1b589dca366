// SPDX-License-Identifier: GPL-3.0-or-later
// Regular-file opens, fresh scratch files and whole-file replacement.
#include "platform/safe_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <ctime>

namespace {

// When this program started (the files a killed run left are older).
const time_t PROGRAM_START = time(nullptr);

int FailStep = 0;  // the step that fails, 0 for none
int FailError = 0;
int StepsTaken = 0;  // steps of the replacement under way

// Counts one step of a replacement; true when the test hook makes it fail
// (errno is set to the chosen error).
bool injected_failure() {
  ++StepsTaken;
  if (FailStep == 0 || StepsTaken != FailStep) return false;
  errno = FailError;
  return true;
}

// The directory part of path ("." for a bare name).
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a new file gets: rw for all, less the umask.
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Flushes the directory's entries to disk (a rename is then lasting).
void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

// Writes all of data to fd; false (errno set) when a write fails.
bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (injected_failure()) return false;
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::FILE* open_regular_file(const std::string& path, const char* mode, bool follow_links) {
  bool update = std::strchr(mode, '+') != nullptr;
  // Non-blocking, so that opening a FIFO returns at once and can be refused.
  int flags = (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
  int fd = open(path.c_str(), flags);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    close(fd);
    errno = error;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, update ? "r+b" : "rb");
  if (!f) close(fd);
  return f;
}

std::FILE* create_scratch_file(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, new_file_mode());
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

void remove_stale_files(const std::string& path, bool scratch) {
  auto stale = [](const std::string& p) {
    struct stat st;
    if (lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < PROGRAM_START) unlink(p.c_str());
  };
  if (scratch) stale(path);
  std::string dir = directory_of(path), base = path.substr(path.find_last_of('/') + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
      continue;
    bool shaped = true;
    for (size_t i = base.size() + 1; i < name.size(); ++i)
      shaped = shaped && std::isalnum(static_cast<unsigned char>(name[i]));
    if (shaped) stale(dir + "/" + name);
  }
  closedir(d);
}

std::FILE* open_append_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                new_file_mode());
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = ENODEV;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "a");
  if (!f) close(fd);
  return f;
}

FileStamp file_stamp(const std::string& path) {
  FileStamp s;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.regular = true;
  s.size = st.st_size;
  s.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.inode = st.st_ino;
  return s;
}

bool file_renewed(const std::string& path, const FileStamp& before) {
  FileStamp now = file_stamp(path);
  if (!now.regular) return false;
  return !before.regular || now.size != before.size || now.modified_ns != before.modified_ns ||
         now.inode != before.inode;
}

// The file a link leads to, when path is a link to an existing one; else path.
std::string link_target(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target = real;
  free(real);
  return target;
}

int replacement_begin(const std::string& given, FileReplacement* r, bool follow_link) {
  replacement_abandon(r);
  StepsTaken = 0;
  std::string path = follow_link ? link_target(given) : given;
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  // A directory (or a name that ends as one) is no file to replace.
  if (path.empty() || path.back() == '/' || (exists && S_ISDIR(st.st_mode))) return EISDIR;
  mode_t mode = exists ? (st.st_mode & 07777) : new_file_mode();
  std::string temp = path + ".XXXXXX";
  if (injected_failure()) return errno;
  // mkstemp creates the file exclusively under a name of its own.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  if (fchmod(fd, mode) != 0) { /* the temporary file keeps mkstemp's own mode */
  }
  r->fd = fd;
  r->temp = temp;
  r->target = path;
  return 0;
}

int replacement_seal(FileReplacement* r, const void* data, size_t size) {
  if (r->fd < 0) return EBADF;
  int error = 0;
  if ((data && !write_all(r->fd, data, size)) || injected_failure() || fsync(r->fd) != 0) error = errno;
  bool close_fails = injected_failure();
  int close_error = errno;
  if (close(r->fd) != 0) close_fails = true, close_error = errno;  // the descriptor is gone either way
  r->fd = -1;
  if (close_fails && error == 0) error = close_error;
  if (error != 0) {
    unlink(r->temp.c_str());
    *r = FileReplacement{};
  }
  return error;
}

int replacement_rename(FileReplacement* r) {
  if (r->temp.empty()) return EBADF;
  int error = 0;
  if (injected_failure() || rename(r->temp.c_str(), r->target.c_str()) != 0) error = errno;
  if (error != 0) unlink(r->temp.c_str());
  else sync_directory(directory_of(r->target));
  *r = FileReplacement{};
  return error;
}

int replacement_commit(FileReplacement* r, const void* data, size_t size) {
  int error = replacement_seal(r, data, size);
  return error != 0 ? error : replacement_rename(r);
}

void replacement_abandon(FileReplacement* r) {
  if (r->fd >= 0) close(r->fd);
  if (!r->temp.empty()) unlink(r->temp.c_str());
  *r = FileReplacement{};
}

int replace_file(const std::string& path, const void* data, size_t size, bool follow_link) {
  FileReplacement r;
  int error = replacement_begin(path, &r, follow_link);
  return error != 0 ? error : replacement_commit(&r, data, size);
}

int create_new_file(const std::string& path, const void* data, size_t size) {
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  (void)fchmod(fd, new_file_mode());
  int error = 0;
  if (!write_all(fd, data, size) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // link, unlike rename, refuses a name that is taken; a file system without
  // links (FAT on a memory stick) gets the file made exclusively under its name.
  if (error == 0 && link(temp.c_str(), path.c_str()) != 0) error = errno;
  unlink(temp.c_str());
  if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, new_file_mode());
    if (fd < 0) return errno;
    error = !write_all(fd, data, size) || fsync(fd) != 0 ? errno : 0;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) unlink(path.c_str());
  }
  if (error == 0) sync_directory(directory_of(path));
  return error;
}

int make_directory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return 0;
  int error = errno;
  struct stat st;
  if (error == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return error == EEXIST ? ENOTDIR : error;
}

void replacement_fail_at(int step, int error) {
  FailStep = step;
  FailError = error;
  StepsTaken = 0;
}
