// SPDX-License-Identifier: GPL-3.0-or-later
// The printer stream over CUPS or a plain file.
#include "platform/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#ifdef RESPIRO_HAVE_CUPS
#include <cups/cups.h>
#endif

#include "platform/session.h"

namespace {

// Turns one setting into a destination and hands it a job's bytes unchanged. printer_send reads
// the setting on each call, picks the CUPS or the file sender by its prefix, and logs the outcome;
// printer_destination applies the same prefixes without sending. Both senders return false with
// the reason filled in, so printer_send has one failure path.
const char PrinterSetting[] = "RESPIRO_PRINTER";
const char DefaultPrinter[] = "cups";
const char JobTitle[] = "respiro";

// Appends the bytes to the file at path; the reason on failure.
PrinterResult send_to_file(const std::string& path, const std::string& bytes, std::string* reason) {
  // The job is appended whole or not at all: a write that fails (a full
  // disk) cuts the file back to what it held before.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *reason = "cannot open " + path + ": " + std::strerror(errno);
    return PRINTER_FILE_FAILED;
  }
  struct stat st;
  off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && fsync(fd) == 0;
  int error = errno;
  if (!ok && before >= 0 && ftruncate(fd, before) != 0) { /* nothing more can be undone */
  }
  if (close(fd) != 0 && ok) ok = false, error = errno;
  if (!ok) {
    *reason = "cannot write " + path + ": " + std::strerror(error);
    return PRINTER_FILE_FAILED;
  }
  return PRINTER_OK;
}

#ifdef RESPIRO_HAVE_CUPS
// The name of the default CUPS destination, or "" when there is none.
std::string default_destination() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) return "";
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
}

// True when the scheduler can be reached at all.
bool scheduler_answers() {
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

// Why the scheduler refused, from its last error: not answering at all, or refusing.
PrinterResult cups_failure(std::string* reason) {
  *reason = cupsLastErrorString();
  ipp_status_t status = cupsLastError();
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
    return PRINTER_NO_SPOOLER;
  return PRINTER_REFUSED;
}

// Sends the bytes as one job of the format to the queue; the reason on failure.
PrinterResult send_to_cups(std::string queue, const std::string& bytes, PrintFormat format,
                           std::string* reason) {
  if (queue.empty()) {
    queue = default_destination();
    if (queue.empty()) {
      if (!scheduler_answers()) {
        *reason = std::string("no scheduler at ") + cupsServer();
        return PRINTER_NO_SPOOLER;
      }
      *reason = "no default printer";
      return PRINTER_NO_DEFAULT;
    }
  }
  int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), JobTitle, 0, nullptr);
  if (job <= 0) return cups_failure(reason);
  const char* type = format == PRINT_PDF ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, JobTitle, type, 1) != HTTP_STATUS_CONTINUE) {
    PrinterResult result = cups_failure(reason);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return result;
  }
  bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
  if (!written || status > IPP_STATUS_OK_CONFLICTING) return cups_failure(reason);
  return PRINTER_OK;
}
#else
PrinterResult send_to_cups(const std::string&, const std::string&, PrintFormat, std::string* reason) {
  *reason = "built without CUPS";
  return PRINTER_NO_SPOOLER;
}
#endif

}  // namespace

PrinterDestination printer_destination(void) {
  std::string printer = session_setting(PrinterSetting, DefaultPrinter);
  if (printer.rfind("cups:", 0) == 0) return {false, printer.substr(5)};
  if (printer.rfind("file:", 0) == 0 && printer.size() > 5) return {true, session_path(printer.substr(5))};
  return {false, ""};
}

PrinterResult printer_send(const std::string& bytes, PrintFormat format, std::string* reason) {
  std::string ignored;
  if (!reason) reason = &ignored;
  std::string printer = session_setting(PrinterSetting, DefaultPrinter);
  PrinterResult result;
  if (printer == "cups") {
    result = send_to_cups("", bytes, format, reason);
  } else if (printer.rfind("cups:", 0) == 0) {
    result = send_to_cups(printer.substr(5), bytes, format, reason);
  } else if (printer.rfind("file:", 0) == 0 && printer.size() > 5) {
    result = send_to_file(session_path(printer.substr(5)), bytes, reason);
  } else {
    *reason = "unknown printer " + printer;
    result = PRINTER_UNKNOWN;
  }
  if (result == PRINTER_OK) session_log("print %zu", bytes.size());
  else session_log("print refused: %s", reason->c_str());
  return result;
}
