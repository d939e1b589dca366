// SPDX-License-Identifier: GPL-3.0-or-later
// The reports of a list's records, written as PDFs without a window.
#include "records/report_command.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/index_screen.h"
#include "platform/labdir.h"
#include "platform/safe_file.h"
#include "records/entry.h"
#include "records/list.h"
#include "records/records.h"
#include "records/report.h"
#include "ui/messages.h"

namespace fs = std::filesystem;

namespace {

// The command's flags.
struct ReportArgs {
  std::string list, patient, out;
  bool one_patient = false;
};

// Prints the reason and gives status 2.
int refuse_report(const std::string& reason) {
  std::fprintf(stderr, "respiro: %s\n", reason.c_str());
  return 2;
}

// Reads the flags; an empty reason when they are good.
std::string parse(int argc, char** argv, ReportArgs* a) {
  for (int i = 1; i < argc; ++i) {
    std::string f = argv[i];
    if (i + 1 >= argc) return f + " cere o valoare";
    const char* v = argv[++i];
    if (f == "--report") a->list = v;
    else if (f == "--out") a->out = v;
    else if (f == "--patient") a->patient = v, a->one_patient = true;
    else return "argument necunoscut " + f;
  }
  if (a->out.empty()) return "lipseste --out DIRECTOR";
  return "";
}

// The record numbers of the open list in list order from its head, then
// any record the links do not reach, by number.
std::vector<int16_t> list_order(void) {
  std::vector<int16_t> order;
  std::vector<bool> seen(static_cast<size_t>(list_file.count) + 1, false);
  PatientRecord r;
  for (int16_t n = find_list_head(); list_has(n) && !seen[n] && list_read(n, &r); n = r.next) {
    seen[n] = true;
    order.push_back(n);
  }
  for (int n = 1; n <= list_file.count; ++n)
    if (!seen[n]) order.push_back(static_cast<int16_t>(n));
  return order;
}

// True when the record is the patient's: the name, or the name and the
// first name, in any case.
bool of_patient(const PatientRecord& r, const std::string& patient) {
  std::string name = field_text(r.name, NAME_FIELD);
  std::string whole = name + " " + field_text(r.first_name, FIRST_NAME_FIELD);
  return strcasecmp(name.c_str(), patient.c_str()) == 0 || strcasecmp(whole.c_str(), patient.c_str()) == 0;
}

// Why a list cannot be read: missing or unreadable, or not a list.
std::string list_failure(const std::string& path) {
  std::FILE* f = open_regular_file(path, "rb");
  if (!f) return std::string("lista nu se poate deschide: ") + path + " (" + error_reason(errno) + ")";
  std::fclose(f);
  return "lista deteriorata (nu este un sir intreg de fise): " + path;
}

// Loads the record's signal and writes its report in the folder; an empty
// reason when written, its file name in *name.
std::string write_one(const PatientRecord& r, const std::string& lab, const std::string& out,
                      std::string* name) {
  int status = 0;
  std::string why;
  switch (load_record_signal(r, true, &status, &why)) {
    case LOAD_BAD_NAME: return "numele arhivei nu este al programului";
    case LOAD_ARCHIVER_FAILED:
      return std::string(archiver_failure(status)) + (why.empty() ? "" : " (" + why + ")");
    case LOAD_NO_SIGNAL: return "arhiva nu da semnalul";
    case LOAD_DAMAGED: return "arhiva deteriorata";
    case LOAD_DONE: break;
  }
  shown_indices.shown = false;  // nothing was shown for this signal
  std::string pdf, reason;
  int error = write_report_pdf(report_content(r, lab), out, name, &pdf, &reason);
  if (error != 0) return reason.empty() ? std::string(error_reason(error)) : reason;
  return "";
}

}  // namespace

bool report_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--report") == 0) return true;
  return false;
}

int report_command(int argc, char** argv) {
  ReportArgs a;
  std::string reason = parse(argc, argv, &a);
  if (!reason.empty()) return refuse_report(reason);
  std::error_code ec;
  std::string list = fs::absolute(a.list, ec).string();
  std::string out = fs::absolute(a.out, ec).string();
  std::string lab = lab_choose();
  if (!list_open(list, "rb")) return refuse_report(list_failure(list));
  std::vector<PatientRecord> records;
  for (int16_t n : list_order()) {
    PatientRecord r;
    if (list_read(n, &r) && (!a.one_patient || of_patient(r, a.patient))) records.push_back(r);
  }
  list_close();
  if (a.one_patient && records.empty()) return refuse_report("niciun pacient " + a.patient + " in " + list);
  int error = make_directory(out);
  if (error != 0)
    return refuse_report("directorul nu se poate face: " + out + " (" + error_reason(error) + ")");
  // A record's archive lies beside its list, as "Incarcare" finds it.
  if (chdir(fs::path(list).parent_path().c_str()) != 0)
    return refuse_report("directorul listei nu se deschide: " + list);
  int failed = 0;
  std::string first;
  for (const PatientRecord& r : records) {
    std::string name;
    std::string why = write_one(r, lab, out, &name);
    if (why.empty()) {
      std::printf("%s/%s\n", out.c_str(), name.c_str());
      continue;
    }
    if (failed++ == 0)
      first = field_text(r.name, NAME_FIELD) + " " + field_text(r.first_name, FIRST_NAME_FIELD) + ": " + why;
  }
  std::fflush(stdout);
  if (failed == 0) return 0;
  return refuse_report(std::to_string(failed) + " din " + std::to_string(records.size()) +
                       " rapoarte nescrise; primul: " + first);
}
