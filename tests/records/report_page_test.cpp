// SPDX-License-Identifier: GPL-3.0-or-later
// The report's PDF page: read back with pdftotext (every index, the check,
// the patient and the method as "Calcul" shows them) and rendered with
// pdftoppm (each mark where the trace turns), for a record with indices,
// without, with a warning, and after each filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/automatic.h"
#include "analysis/breath_table.h"
#include "analysis/filter.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "records/report.h"
#include "support/pdf_page.h"
#include "support/run.h"
#include "support/screen.h"

namespace {

const int MaxRed[] = {200, 0, 0}, MinBlue[] = {0, 70, 210};

// The centres of the page's filled discs of a colour, in pixels at 150 dpi.
std::vector<Blob> disc_centres(const PdfPage& page, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<Blob> out;
  for (const PdfPath& p : page.paths) {
    if (!p.filled || p.colour.r != r || p.colour.g != g || p.colour.b != b) continue;
    Blob c;
    for (size_t i = 0; i + 1 < p.xy.size(); i += 2) c.x += p.xy[i], c.y += p.xy[i + 1];
    c.x = c.x / (p.xy.size() / 2) * PIXELS_PER_POINT;
    c.y = c.y / (p.xy.size() / 2) * PIXELS_PER_POINT;
    out.push_back(c);
  }
  return out;
}

// The blob nearest a point.
Blob nearest(const std::vector<Blob>& blobs, double x, double y) {
  Blob best;
  double d = 1e9;
  for (const Blob& b : blobs)
    if (std::hypot(b.x - x, b.y - y) < d) d = std::hypot(b.x - x, b.y - y), best = b;
  return best;
}

// Every mark of one kind on the rendered page that stands alone sits on a
// turn of the trace of that kind, within a pixel; returns how many were
// checked.
int expect_marks_on_the_trace(const Raster& page, const int colour[3], bool maxima, const std::string& what) {
  std::vector<Blob> all = colour_blobs(page, MaxRed[0], MaxRed[1], MaxRed[2]);
  std::vector<Blob> minima = colour_blobs(page, MinBlue[0], MinBlue[1], MinBlue[2]);
  all.insert(all.end(), minima.begin(), minima.end());
  int checked = 0;
  for (const Blob& b : colour_blobs(page, colour[0], colour[1], colour[2])) {
    // A piece the trace cut off a mark, or marks merged into one, tell no centre.
    if (b.pixels < 25 || b.pixels > 90 || b.right - b.left < 8) continue;
    if (b.y > 700) continue;  // the legend, under the plot
    bool crowded = false;
    for (const Blob& o : all)
      crowded |= o.pixels >= 25 && (o.x != b.x || o.y != b.y) && std::hypot(o.x - b.x, o.y - b.y) < 14;
    if (crowded) continue;
    double y = mark_centre_y(b, maxima);
    double row = trace_extreme_row(page, b.x, y, maxima);
    EXPECT_NEAR(row, y, 1.0) << what << (maxima ? " maximum" : " minimum") << " at " << b.x << "," << y;
    ++checked;
  }
  return checked;
}

PatientRecord popescu() {
  PatientRecord r;
  set_field(r.name, NAME_FIELD, "Popescu");
  set_field(r.first_name, FIRST_NAME_FIELD, "Ion");
  set_field(r.age, AGE_FIELD, "45");
  r.day = 5;
  r.month = 3;
  r.year = 1994;
  return r;
}

// The page of lab/demo.dat after the rapid filter (h = 75), composed from
// its parts: every disc is where pdftoppm draws the mark, and the trace
// turns at the mark's centre.
TEST(ReportPage, EachMarkIsRenderedWhereItsExtremeIsAndTheTraceTurnsThere) {
  std::string bytes = read_file(source_dir() + "/lab/demo.dat");
  ASSERT_GE(bytes.size(), static_cast<size_t>(SIGNAL_SAMPLES));
  std::vector<uint8_t> raw(bytes.begin(), bytes.begin() + SIGNAL_SAMPLES);
  rapid_smooth(raw.data(), AnalysisSignal, 75);
  mark_extremes();
  ReportContent c;
  c.record = popescu();
  c.lab_name = "Laborator";
  c.signal.assign(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  c.method = "filtru rapid, 75 esantioane";
  c.indices = c.computed = true;
  ASSERT_TRUE(compute_indices(&c.values));
  c.check = check_indices(c.values, breath_count());
  BreathRow rows[EXTREMES_MAX];
  c.breaths.assign(rows, rows + breath_table(MaximaList, MinimaList, AnalysisSignal, rows, EXTREMES_MAX));
  for (int i = 0; i < EXTREMES_MAX && MaximaList[i]; ++i) c.maxima.push_back(MaximaList[i]);
  for (int i = 0; i < EXTREMES_MAX && MinimaList[i]; ++i) c.minima.push_back(MinimaList[i]);

  PdfDocument d = report_document(c);
  ASSERT_EQ(d.pages.size(), 1u);  // the page holds the 18 breaths
  std::string pdf;
  std::string reason;
  ASSERT_TRUE(pdf_render(d, &pdf, &reason)) << reason;
  ScratchDir dir;
  write_file(dir.file("page.pdf"), pdf);
  std::string complaints;
  Raster page = render_pdf_page(dir.file("page.pdf"), &complaints);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(page.width, 1241);  // A4 at 150 dpi
  EXPECT_EQ(page.height, 1754);

  struct Kind {
    const int* colour;
    bool maxima;
    size_t marks;
  };
  for (const Kind& k : {Kind{MaxRed, true, c.maxima.size()}, Kind{MinBlue, false, c.minima.size()}}) {
    std::vector<Blob> expected =
        disc_centres(d.pages[0], static_cast<uint8_t>(k.colour[0]), static_cast<uint8_t>(k.colour[1]),
                     static_cast<uint8_t>(k.colour[2]));
    ASSERT_EQ(expected.size(), k.marks + 1);  // and the legend's
    std::vector<Blob> seen = colour_blobs(page, k.colour[0], k.colour[1], k.colour[2]);
    for (size_t i = 0; i < k.marks; ++i) {
      Blob b = nearest(seen, expected[i].x, expected[i].y);
      EXPECT_NEAR(b.x, expected[i].x, 1.0) << "mark " << i;
      EXPECT_NEAR(mark_centre_y(b, k.maxima), expected[i].y, 1.0) << "mark " << i;
      EXPECT_NEAR(trace_extreme_row(page, expected[i].x, expected[i].y, k.maxima), expected[i].y, 1.0)
          << "mark " << i;
    }
  }
}

// --- The whole program --------------------------------------------------

const char Extern[] = "x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}";
const char Calcul[] = "{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}";
const char SaveWithReport[] =
    "{Right}{Right}{Enter}{Down}{Enter}{Tab}pacienti.lst{Enter}Popescu{Enter}Ion{Enter}45{Enter}md";
const char Exit[] = "{Right}{Right}{Right}{Enter}{Down}{Enter}";

// What a run left: the screen of the indices (when computed) and the page.
struct Made {
  Screen indices;
  std::string pdf, text;
  int status = -1;
  std::string err;
};

// Loads the signal file with "Extern", computes the indices with the
// filter's answers (none: no "Calcul"), saves the record and answers 'd'
// to "Tiparire"; reads the page back.
Made make_report(const ScratchDir& dir, const std::string& signal, const std::string& filter) {
  write_file(dir.file("semnal.dat"), read_file(signal));
  RunOptions o;
  o.cwd = dir.path;
  o.env = {{"RESPIRO_PRINTER", "file:printer.out"}, {"RESPIRO_ARCHIVER", "arj"}};
  o.extra_args = {"--date", "1994-03-05"};
  std::string dump = dir.file("indices.pgm");
  o.keys = std::string(Extern) + "semnal.dat{Enter}";
  if (!filter.empty()) o.keys += std::string(Calcul) + filter + "d{dump:" + dump + "}{Enter}{Esc}";
  else o.keys += "{Esc}{Left}{Left}";
  o.keys += std::string(SaveWithReport) + "d" + Exit;
  RunResult r = run_respiro(o);
  Made m;
  m.status = r.status;
  m.err = r.err;
  if (!filter.empty()) m.indices = read_pgm(dump);
  m.pdf = dir.file("rapoarte/Popescu_Ion_1994-03-05.pdf");
  m.text = pdf_page_text(m.pdf);
  return m;
}

// The lines of the indices' screen (the notes, the indices and the check) as the dump shows them.
std::vector<std::string> screen_lines(const Screen& s) {
  std::vector<std::string> out;
  int x = 12 + 10, top = (s.height - 1) / 2 + 4;
  for (int y = 0; y <= 200; y += 10) {
    std::string line = read_text_over(s, x, top + y, 0);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// A filter's answers, the method the page names and what the check says.
struct FilterCase {
  const char* name;
  const char* recording;  // "" for lab/demo.dat
  const char* keys;
  const char* method;
  bool warning;  // the check must warn (else it may or may not)
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

const FilterCase FilterCases[] = {
    {"rapid", "", "r75{Enter}d", "filtru rapid, 75 esantioane", false},
    {"automatic", "", "a", "filtru automat", false},
    // The precise filter leaves the signal's small swings: the check warns.
    {"precise", "rest_000.dat", "p", "filtru precis", true},
};

class ReportPageAfter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ReportPageAfter, TheFilterGivesThePageEveryLineOfCalculTheMethodAndMarksOnTheTrace) {
  const FilterCase& f = GetParam();
  ScratchDir dir;
  copy_lab_files(dir.path);
  std::string signal = *f.recording ? real_recording(f.recording) : source_dir() + "/lab/demo.dat";
  Made m = make_report(dir, signal, f.keys);
  ASSERT_EQ(m.status, 0) << m.err;
  ASSERT_FALSE(m.indices.empty());
  ASSERT_FALSE(m.text.empty()) << "no page at " << m.pdf;
  std::vector<std::string> lines = screen_lines(m.indices);
  ASSERT_GE(lines.size(), 16u);
  // Each line as the screen shows it; a note's spaces are single, so its
  // smaller type comes back whole too.
  std::string breaths_line;
  bool warned = false;
  for (const std::string& l : lines) {
    EXPECT_NE(m.text.find(l), std::string::npos) << "missing: " << l;
    if (l.rfind("calculat din", 0) == 0) breaths_line = l;
    warned |= l.rfind("Atentie:", 0) == 0;
  }
  // The check's warning, like every other line, is on the page as on the screen.
  if (f.warning) {
    EXPECT_TRUE(warned);
  }
  for (const char* l : {"Nume       : Popescu", "Prenume    : Ion", "Varsta     : 45",
                        "Data test  : 05/03/1994", "Laboratorul de semnal respirator", "respiro "})
    EXPECT_NE(m.text.find(l), std::string::npos) << "missing: " << l;
  EXPECT_NE(m.text.find(std::string("Semnal     : ") + f.method), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("RESPIRATII"), std::string::npos);
  // The breath count of the page is the check's.
  ASSERT_FALSE(breaths_line.empty());
  int breaths = std::atoi(breaths_line.c_str() + breaths_line.find_first_of("0123456789"));
  EXPECT_NE(m.text.find("Respiratii : " + std::to_string(breaths)), std::string::npos);

  std::string complaints;
  Raster page = render_pdf_page(m.pdf, &complaints);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(complaints, "");
  int maxima = expect_marks_on_the_trace(page, MaxRed, true, f.name);
  int minima = expect_marks_on_the_trace(page, MinBlue, false, f.name);
  if (!f.warning) {  // well-separated marks: one a breath at least
    EXPECT_GE(maxima, breaths);
    EXPECT_GE(minima, breaths);
  } else {
    EXPECT_GT(maxima + minima, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, ReportPageAfter, ::testing::ValuesIn(FilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportPageWithout, IndicesTheTraceStandsAloneAndThePageSaysSo) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  Made m = make_report(dir, source_dir() + "/lab/demo.dat", "");
  ASSERT_EQ(m.status, 0) << m.err;
  ASSERT_FALSE(m.text.empty()) << "no page at " << m.pdf;
  EXPECT_NE(m.text.find("Indicii nu sunt calculati pentru acest semnal."), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("Semnal     : nefiltrat"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("Nume       : Popescu"), std::string::npos);
  EXPECT_EQ(m.text.find("RESPIRATII"), std::string::npos);
  EXPECT_EQ(pdf_page_count(m.pdf), 1);
  std::string complaints;
  Raster page = render_pdf_page(m.pdf, &complaints);
  EXPECT_EQ(complaints, "");
  EXPECT_TRUE(colour_blobs(page, MaxRed[0], MaxRed[1], MaxRed[2]).empty());  // no marks without breaths
  // The printer file got the report's text as always.
  EXPECT_EQ(read_file(dir.file("printer.out")).rfind("   DATE PERSONALE\n\nNume       : Popescu\n", 0), 0u);
}

}  // namespace
