// SPDX-License-Identifier: GPL-3.0-or-later
// The report printed through a real CUPS server that the test starts on
// its own loopback port and configuration, to a queue whose device is a file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/spawn.h"
#include "records/report.h"
#include "support/records_fixture.h"
#include "ui/prompt.h"

namespace {

const char Cupsd[] = "/usr/sbin/cupsd";
const char Lpadmin[] = "/usr/sbin/lpadmin";

// A queue whose only filter copies the job's bytes as they are. (A queue
// without any driver hands nothing to a file device: the scheduler opens
// the file only for the last filter of a job.)
const char PassThroughPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"RAW.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
    "*ModelName: \"Raw file\"\n*ShortNickName: \"Raw file\"\n*NickName: \"Raw file\"\n*PSVersion: "
    "\"(3010.000) 0\"\n"
    "*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"\n"
    "*cupsFilter: \"application/pdf 0 gziptoany\"\n"
    "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"\"\n*CloseUI: *PageSize\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";

// A free TCP port on the loopback interface, or 0.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// True once something accepts connections on the loopback port.
bool accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

class CupsPrinting : public RecordsTest {
 protected:
  pid_t cupsd = -1;
  int port = 0;
  std::string out_path;

  void TearDown() override {
    if (cupsd > 0) {
      kill(cupsd, SIGTERM);
      int status;
      waitpid(cupsd, &status, 0);
    }
    RecordsTest::TearDown();
  }

  // Writes the server's configuration under the scratch directory.
  void configure() {
    chmod(dir.path.c_str(), 0755);  // the filter may run as another user
    for (const char* d : {"root", "spool", "cache", "state", "tmp", "log"}) mkdir(dir.file(d).c_str(), 0755);
    write_file(dir.file("root/cupsd.conf"),
               "Listen 127.0.0.1:" + std::to_string(port) +
                   "\n"
                   "LogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    write_file(dir.file("root/cups-files.conf"),
               "FileDevice Yes\nServerRoot " + dir.file("root") + "\nRequestRoot " + dir.file("spool") +
                   "\nTempDir " + dir.file("tmp") + "\nCacheDir " + dir.file("cache") + "\nStateDir " +
                   dir.file("state") + "\nErrorLog " + dir.file("log/error_log") + "\nAccessLog " +
                   dir.file("log/access_log") + "\nPageLog " + dir.file("log/page_log") + "\n");
    write_file(dir.file("raw.ppd"), PassThroughPpd);
  }

  // Starts cupsd in the foreground; true once it listens.
  bool start_cupsd(std::string* why) {
    cupsd = fork();
    if (cupsd == 0) {
      int log = open(dir.file("log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      execl(Cupsd, "cupsd", "-f", "-c", dir.file("root/cupsd.conf").c_str(), "-s",
            dir.file("root/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 300; ++i) {
      if (accepts(port)) return true;
      int status;
      if (waitpid(cupsd, &status, WNOHANG) == cupsd) {
        cupsd = -1;
        *why = read_file(dir.file("log/cupsd.out")) + read_file(dir.file("log/error_log"));
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *why = "it did not listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }

  // Prints the report in a child process with the printer setting; true
  // when the prompt line said it was printed.
  bool print_in_child(const std::string& printer, const PatientRecord& record) {
    pid_t child = fork();
    if (child == 0) {
      setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
      setenv("RESPIRO_PRINTER", printer.c_str(), 1);
      install_keys("d");
      print_report(record);
      std::string said = read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY);
      _exit(said.rfind("Tiparit; PDF in rapoarte/", 0) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Waits until the device file holds at least n bytes (at most 30 s); returns them.
  std::string wait_for_output(size_t n) {
    std::string got;
    for (int i = 0; i < 600; ++i) {
      got = read_file(out_path);
      if (got.size() >= n) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return got;
  }
};

TEST_F(CupsPrinting, TheReportsPdfReachesTheQueueByteForByte) {
  if (access(Cupsd, X_OK) != 0 || access(Lpadmin, X_OK) != 0)
    GTEST_SKIP() << "cupsd or lpadmin is not installed";
  port = free_port();
  if (port == 0) GTEST_SKIP() << "no loopback port for cupsd";
  configure();
  std::string why;
  if (!start_cupsd(&why)) GTEST_SKIP() << "cupsd cannot be started here: " << why;

  out_path = dir.file("out");
  std::string server = "127.0.0.1:" + std::to_string(port);
  std::string reason;
  ASSERT_EQ(spawn_wait(Lpadmin,
                       {"lpadmin", "-h", server, "-p", "test", "-E", "-v", "file://" + out_path, "-P",
                        dir.file("raw.ppd")},
                       &reason),
            0)
      << reason;
  ASSERT_EQ(spawn_wait(Lpadmin, {"lpadmin", "-h", server, "-d", "test"}, &reason), 0) << reason;

  PatientRecord record;
  set_field(record.name, NAME_FIELD, "Popescu");
  set_field(record.first_name, FIRST_NAME_FIELD, "Ion");
  set_field(record.age, AGE_FIELD, "45");
  record.day = 5;
  record.month = 3;
  record.year = 1994;
  respiratory_indices.freq_max_x10 = 150;
  respiratory_indices.volume_max_ml = 3137;
  respiratory_indices.dv_x10 = 471;
  respiratory_indices.tiffeneau_pct = 50;
  // The named queue, then the default destination: each gets the report's
  // PDF, the very file kept in the lab's "rapoarte".
  const char* printers[] = {"cups:test", "cups"};
  const char* kept[] = {"rapoarte/Popescu_Ion_1994-03-05.pdf", "rapoarte/Popescu_Ion_1994-03-05_2.pdf"};
  for (int i = 0; i < 2; ++i) {
    std::remove(out_path.c_str());
    ASSERT_TRUE(print_in_child(printers[i], record)) << printers[i] << ": the spooler refused the job";
    std::string expected = read_file(dir.file(kept[i]));
    ASSERT_EQ(expected.substr(0, 5), "%PDF-") << kept[i];
    EXPECT_EQ(wait_for_output(expected.size()), expected) << printers[i];
  }
}

TEST_F(CupsPrinting, AQueueThatDoesNotExistRefusesTheJob) {
  if (access(Cupsd, X_OK) != 0) GTEST_SKIP() << "cupsd is not installed";
  port = free_port();
  if (port == 0) GTEST_SKIP() << "no loopback port for cupsd";
  configure();
  std::string why;
  if (!start_cupsd(&why)) GTEST_SKIP() << "cupsd cannot be started here: " << why;
  PatientRecord record;
  EXPECT_FALSE(print_in_child("cups:nonexistent", record));
  EXPECT_FALSE(print_in_child("cups", record));  // no default destination either
}

}  // namespace
