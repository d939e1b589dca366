// SPDX-License-Identifier: GPL-3.0-or-later
// Files that must not be lost or hijacked: regular files opened for
// reading without blocking on a FIFO or a device, scratch files made fresh
// (never through a link), and whole files replaced in one step (a temporary
// file in the same directory, flushed to disk, renamed over the old one).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Opens path for reading ("rb") or reading and writing in place ("r+b")
// only when it is a regular file; a FIFO, a device or a directory is
// refused at once. With follow_links false a link is refused too. Null with
// errno set when it cannot be opened (EISDIR for a directory, ENODEV for
// another file that is not a regular one).
std::FILE* open_regular_file(const std::string& path, const char* mode = "rb", bool follow_links = true);

// Creates path afresh for writing ("wb"): whatever had that name (a file or
// a link) is removed first and the new file is made exclusively, so nothing
// is ever written through a link. Null with errno set on failure.
std::FILE* create_scratch_file(const std::string& path);

// Opens path for appending ("a"), made when missing, never through a link
// (a link in its place is refused: ELOOP) and only when it is a regular file
// (a FIFO or a device: ENODEV, without blocking). Null with errno set.
std::FILE* open_append_file(const std::string& path);

// What identifies one state of a file on disk.
struct FileStamp {
  bool regular = false;  // false: missing, or not a regular file
  long long size = 0;
  long long modified_ns = 0;
  unsigned long long inode = 0;
};
// The stamp of path as it is now (links followed).
FileStamp file_stamp(const std::string& path);
// True when path is a regular file that is not the one stamped in before
// (made, replaced or rewritten since).
bool file_renewed(const std::string& path, const FileStamp& before);

// A whole-file replacement under way: the temporary file beside the target.
struct FileReplacement {
  int fd = -1;
  std::string temp, target;
};
// Starts replacing path: creates its temporary file in the same directory
// (with the old file's permissions, or the usual ones for a new file).
// With follow_link, a path that is a symbolic link to an existing file (a
// list or network shared from another folder) is replaced at its target,
// the temporary file beside the target; otherwise the link itself is
// replaced and nothing is written through it. 0, or the error number.
int replacement_begin(const std::string& path, FileReplacement* r, bool follow_link = false);
// Writes data as the whole new file, flushes it to disk and renames it over
// the target. 0, or the error number with the target left as it was. The
// temporary file is gone either way.
int replacement_commit(FileReplacement* r, const void* data, size_t size);
// The two halves of replacement_commit, for files replaced together: the
// temporary file written whole (when data is not null), flushed to disk and
// closed, the target untouched (0 or the error number; on an error the
// temporary file is removed); then renamed over the target (0 or the error
// number, the temporary file removed on an error).
int replacement_seal(FileReplacement* r, const void* data, size_t size);
int replacement_rename(FileReplacement* r);
// Gives the replacement up: the temporary file is removed, the target untouched.
void replacement_abandon(FileReplacement* r);
// replacement_begin and replacement_commit in one; 0 or the error number.
int replace_file(const std::string& path, const void* data, size_t size, bool follow_link = false);

// Removes what a killed run left beside path: its temporary replacements
// (path + "." + six letters or digits, as replacement_begin names them) and,
// with scratch, the scratch file of that name itself; only regular files of
// that exact shape, last changed before this program started.
void remove_stale_files(const std::string& path, bool scratch = false);

// Writes data as a new file at path, never over anything of that name: the
// bytes go to a temporary file beside it, flushed to disk, then linked in
// under path. 0, or the error number (EEXIST when path is taken) with nothing
// left behind.
int create_new_file(const std::string& path, const void* data, size_t size);
// Makes the directory path unless it is one already; 0 or the error number.
int make_directory(const std::string& path);
// For tests: step number step (counted from 1 over the creation of the
// temporary file, each write, the flush and the close) of the replacements
// to come fails with error; 0 turns it off.
void replacement_fail_at(int step, int error);
