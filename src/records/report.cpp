// SPDX-License-Identifier: GPL-3.0-or-later
// The examination report, its page and its printing.
#include "records/report.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "analysis/index_screen.h"
#include "analysis/markers.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "platform/labdir.h"
#include "platform/printer.h"
#include "platform/safe_file.h"
#include "platform/session.h"
#include "ui/messages.h"
#include "ui/prompt.h"
#include "ui/state.h"

// A const array at namespace scope is normally private to its source file; the extern declaration
// in report.h gives this one external linkage, so that include must stay above it.
const char ReportFolder[] = "rapoarte";

namespace {

// Looked up by lab_name inside the lab directory; DefaultLabName takes over when it cannot be
// opened or its first line is blank.
const char LabNameFile[] = "nume.lab";
const char DefaultLabName[] = "Laboratorul de semnal respirator";
// The two literals are joined at compile time, so RESPIRO_VERSION has to be a string literal
// macro, not a number or a variable.
const char ProgramName[] = "respiro " RESPIRO_VERSION;

// Appends one formatted line to the report.
void add(std::string* out, const char* format, ...) {
  // Each call can add at most 159 bytes: vsnprintf returns the length the whole text would have
  // had, so a result of 200 means the buffer holds only 159 and just those are appended. A
  // negative result, an encoding error, appends nothing.
  char line[160];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  if (n > 0)
    out->append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// A formatted text.
std::string format(const char* f, ...) {
  // Longer results are cut at 159 characters; a table row, the longest fixed layout here, takes 73
  // when its values fit their widths.
  char text[160];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(text, sizeof text, f, ap);
  va_end(ap);
  return text;
}

// Compares raw bytes. A mismatch is harmless to report_content, its caller: it then makes the
// check again instead of reusing the one already shown.
bool same_indices(const RespiratoryIndices& a, const RespiratoryIndices& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// --- The page -------------------------------------------------------------

constexpr double LEFT = 42, RIGHT = PDF_A4_WIDTH - 42, BOTTOM = PDF_A4_HEIGHT - 40;
// Positions on the page are in points with y growing downwards, so adding LINE moves to the next
// line and PLOT_TOP is smaller than PLOT_BOTTOM.
constexpr double BODY_SIZE = 9, LINE = 11.5;
constexpr double TABLE_SIZE = 7.5, TABLE_LINE = 9.2;
constexpr double PLOT_LEFT = 90, PLOT_RIGHT = RIGHT - 4, PLOT_TOP = 175, PLOT_BOTTOM = 335;
// Slightly wider than the grid, which stops at 2000 and -2000, so the outermost grid lines do not
// fall on the frame.
constexpr double ML_TOP = 2100, ML_BOTTOM = -2100;  // the volume axis
constexpr double MARK_RADIUS = 2.2;

const PdfColour Black{0, 0, 0}, Grey{170, 170, 170}, LightGrey{225, 225, 225};
const PdfColour MaximumColour{200, 0, 0}, MinimumColour{0, 70, 210}, WarningColour{220, 30, 30};
const PdfColour NoteColour{150, 100, 0};  // the screen's yellow notes, readable on paper

// Sample 0 falls on PLOT_LEFT and sample 4096 halfway across; PLOT_RIGHT belongs to 8192, one past
// the last sample. The parameter is a double so that the division is not an integer one, which
// would give 0 for every sample.
double sample_x(double i) { return PLOT_LEFT + i / SIGNAL_SAMPLES * (PLOT_RIGHT - PLOT_LEFT); }
// The axis is turned over, since larger volumes must stand higher while y grows downwards: 2100 ml
// gives 175, 0 ml gives 175 + 2100 / 4200 * 160 = 255, and -2100 ml gives 335. Values outside that
// range are not clipped and land outside the frame.
double ml_y(double ml) { return PLOT_TOP + (ML_TOP - ml) / (ML_TOP - ML_BOTTOM) * (PLOT_BOTTOM - PLOT_TOP); }
double units_ml(double units) { return level_ml(units); }

// Only queues the text on the page; the bytes are made later by pdf_render. The fixed-width font
// is the default because the data columns and the table are lined up with spaces.
void text(PdfPage* p, double x, double y, const std::string& t, PdfFont font = PDF_MONO,
          double size = BODY_SIZE, PdfColour colour = Black) {
  PdfText item;
  item.x = x;
  item.y = y;
  item.text = t;
  item.font = font;
  item.size = size;
  item.colour = colour;
  p->texts.push_back(item);
}

void line(PdfPage* p, double x0, double y0, double x1, double y1, double width, PdfColour colour) {
  PdfPath path;
  path.xy = {x0, y0, x1, y1};
  path.width = width;
  path.colour = colour;
  p->paths.push_back(path);
}

// A filled disc of the radius about (x, y), as a polygon.
void disc(PdfPage* p, double x, double y, double radius, PdfColour colour) {
  PdfPath path;
  path.filled = true;
  path.colour = colour;
  // Sixteen corners 22.5 degrees apart go once round the circle; the last stands at 337.5 degrees
  // and the first is not repeated.
  for (int k = 0; k < 16; ++k) {
    double a = k * 3.14159265358979 / 8;
    path.xy.push_back(x + radius * std::cos(a));
    path.xy.push_back(y + radius * std::sin(a));
  }
  p->paths.push_back(path);
}

// The header: the lab's name, the program and its version, the title.
void draw_header(PdfPage* p, const ReportContent& c) {
  text(p, LEFT, 52, c.lab_name, PDF_SANS_BOLD, 13);
  // The width is measured in the same font and size as the text is then drawn in; the two must be
  // changed together or the text no longer ends at the right margin.
  double w = pdf_text_width(ProgramName, PDF_SANS, 9);
  text(p, RIGHT - w, 52, ProgramName, PDF_SANS, 9);
  line(p, LEFT, 60, RIGHT, 60, 0.8, Black);
  text(p, LEFT, 80, "Raport de examinare a respiratiei", PDF_SANS_BOLD, 11);
}

// The patient's data, the method and the breath count, in two columns.
void draw_patient(PdfPage* p, const ReportContent& c) {
  const PatientRecord& r = c.record;
  double y = 100;
  text(p, LEFT, y, "Nume       : " + field_text(r.name, NAME_FIELD));
  text(p, LEFT, y + LINE, "Prenume    : " + field_text(r.first_name, FIRST_NAME_FIELD));
  text(p, LEFT, y + 2 * LINE, "Varsta     : " + field_text(r.age, AGE_FIELD));
  text(p, LEFT, y + 3 * LINE, format("Data test  : %02d/%02d/%04d", r.day, r.month, r.year));
  double x = 300;
  text(p, x, y, "Semnal     : " + c.method);
  // The rows found in the signal come first; the check's own count serves stored indices whose
  // breaths were not found. Without indices neither number is shown, only a dash.
  int breaths = !c.breaths.empty() ? static_cast<int>(c.breaths.size()) : c.check.breaths;
  text(p, x, y + LINE, c.indices ? format("Respiratii : %d", breaths) : "Respiratii : -");
  // How the volumes were read, as "Calcul" notes it; the plain scale else.
  IndexCheckTexts check = index_check_texts(c.check, c.computed);
  text(p, x, y + 2 * LINE,
       "Volume     : " + (check.scale.empty() ? std::string("4000 ml = 255") : check.scale));
}

// The event markers: a short line down from the plot's top at each marked
// sample with its digit, and their list under the plot ("1 respiratie
// profunda la 12.34 s"), as many as one line holds.
void draw_markers(PdfPage* p, const ReportContent& c) {
  if (c.markers.empty()) return;
  std::string list = "Marcaje:";
  for (const SignalMarker& m : c.markers) {
    double x = sample_x(m.sample);
    line(p, x, PLOT_TOP, x, PLOT_TOP + 8, 0.8, Black);
    std::string digit = format("%d", m.digit);
    text(p, x + 1.5, PLOT_TOP + 8, digit, PDF_SANS, 6.5);
    std::string item =
        format(" %d %s la %.2f s;", m.digit, marker_label(m.digit).c_str(), m.sample / SIGNAL_RATE);
    // Every marker gets its line and digit on the plot, but its words are listed only while they
    // fit. The loop does not stop at an item that is too wide, so a shorter one after it may still
    // be listed.
    if (pdf_text_width(list + item, PDF_SANS, 7.5) < RIGHT - PLOT_LEFT - 110) list += item;
  }
  // Drops the semicolon of the last item; when no item fitted, the list still ends in a colon and
  // is left alone.
  if (list.back() == ';') list.pop_back();
  // Starts 110 points in from the plot's left edge, to the right of the legend of maxima and
  // minima that draw_trace puts on the same baseline.
  text(p, PLOT_LEFT + 110, PLOT_BOTTOM + 22, list, PDF_SANS, 7.5);
}

// The trace with its axes, its grid and the marks of the breaths.
void draw_trace(PdfPage* p, const ReportContent& c) {
  text(p, LEFT, PLOT_TOP - 12, "Semnalul (81.92 s, 100 esantioane/s)", PDF_SANS_BOLD, 9);
  // The signal lasts 81.92 s, so 80 is the last whole ten; its line stands at sample 8000, a
  // little short of the right edge.
  for (int t = 0; t <= 80; t += 10) {
    double x = sample_x(t * 100.0);
    line(p, x, PLOT_TOP, x, PLOT_BOTTOM, 0.3, LightGrey);
    line(p, x, PLOT_BOTTOM, x, PLOT_BOTTOM + 3, 0.6, Black);
    std::string label = format("%d", t);
    text(p, x - pdf_text_width(label, PDF_SANS, 7.5) / 2, PLOT_BOTTOM + 12, label, PDF_SANS, 7.5);
  }
  text(p, PLOT_RIGHT - pdf_text_width("timp (s)", PDF_SANS, 7.5), PLOT_BOTTOM + 22, "timp (s)", PDF_SANS,
       7.5);
  for (int ml = -2000; ml <= 2000; ml += 1000) {
    double y = ml_y(ml);
    line(p, PLOT_LEFT, y, PLOT_RIGHT, y, ml == 0 ? 0.5 : 0.3, ml == 0 ? Grey : LightGrey);
    line(p, PLOT_LEFT - 3, y, PLOT_LEFT, y, 0.6, Black);
    std::string label = format("%d", ml);
    text(p, PLOT_LEFT - 5 - pdf_text_width(label, PDF_SANS, 7.5), y + 2.6, label, PDF_SANS, 7.5);
  }
  text(p, LEFT, PLOT_TOP - 2, "volum (ml)", PDF_SANS, 7.5);
  PdfPath frame;
  // Five points for four sides: the first corner is repeated because the outline is stroked and
  // would otherwise lack its left side.
  frame.xy = {PLOT_LEFT,   PLOT_TOP,  PLOT_RIGHT,  PLOT_TOP,  PLOT_RIGHT,
              PLOT_BOTTOM, PLOT_LEFT, PLOT_BOTTOM, PLOT_LEFT, PLOT_TOP};
  frame.width = 0.6;
  p->paths.push_back(frame);
  // The marks first, the trace over them: a mark stands where the trace turns.
  for (int16_t i : c.maxima) disc(p, sample_x(i), ml_y(units_ml(c.signal[i])), MARK_RADIUS, MaximumColour);
  // A mark is a sample index used directly on c.signal, so both lists must hold positions within
  // the copied samples.
  for (int16_t i : c.minima) disc(p, sample_x(i), ml_y(units_ml(c.signal[i])), MARK_RADIUS, MinimumColour);
  PdfPath trace;
  trace.width = 0.5;
  // Reads SIGNAL_SAMPLES values whatever the vector's size, so the content must carry a full
  // signal, as report_content makes it.
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) {
    trace.xy.push_back(sample_x(i));
    trace.xy.push_back(ml_y(units_ml(c.signal[i])));
  }
  p->paths.push_back(trace);
  // Comes before the return below, so that event markers are drawn even when no maxima or minima
  // are known and the legend is left out.
  draw_markers(p, c);
  if (c.maxima.empty() && c.minima.empty()) return;
  double y = PLOT_BOTTOM + 22;
  disc(p, PLOT_LEFT + 3, y - 2.6, MARK_RADIUS, MaximumColour);
  text(p, PLOT_LEFT + 9, y, "maxime", PDF_SANS, 7.5);
  disc(p, PLOT_LEFT + 53, y - 2.6, MARK_RADIUS, MinimumColour);
  text(p, PLOT_LEFT + 59, y, "minime", PDF_SANS, 7.5);
}

constexpr double RESULTS_TOP = 385, RESULTS_LINE = 10.5;

// The indices as "Calcul" shows them and the check's lines.
void draw_results(PdfPage* p, const ReportContent& c) {
  text(p, LEFT, RESULTS_TOP, "REZULTATE", PDF_SANS_BOLD, 10);
  if (!c.indices) {
    text(p, LEFT, RESULTS_TOP + 2 * LINE, "Indicii nu sunt calculati pentru acest semnal.", PDF_SANS,
         BODY_SIZE);
    return;
  }
  std::vector<IndexScreenLine> lines = index_screen_lines(c.values);
  for (size_t i = 0; i < lines.size(); ++i)
    text(p, LEFT, RESULTS_TOP + (i + 1.5) * RESULTS_LINE, lines[i].text, PDF_MONO, BODY_SIZE);
  IndexCheckTexts check = index_check_texts(c.check, c.computed);
  double x = 300, y = RESULTS_TOP + 1.5 * RESULTS_LINE;
  text(p, x, RESULTS_TOP, "VERIFICARE", PDF_SANS_BOLD, 10);
  text(p, x, y, check.breaths);
  text(p, x, y + RESULTS_LINE, check.spectrum);
  // The next free line of the right-hand column: the warning and each note move it down, so the
  // text closes up when there is no warning.
  double below = y + 2 * RESULTS_LINE;
  if (!check.warning.empty()) {
    text(p, x, below, check.warning, PDF_MONO, BODY_SIZE, WarningColour);
    below += RESULTS_LINE;
  }
  for (const std::string& note : check.notes) {
    text(p, x, below, note, PDF_MONO, 7.5, NoteColour);  // up to 56 characters in the column
    below += RESULTS_LINE;
  }
  if (!c.computed) text(p, x, below + RESULTS_LINE, "Indici memorati cu fisa pacientului.", PDF_SANS, 8);
}

// The table's columns: heading and the format of a row's value.
const char TableHeading[] = " nr  inceput    Ti     Te  perioada     Vi      Ve  debit insp  debit exp";
// Both heading lines are spaced by hand over the field widths of table_row, so a width changed
// there must be changed here too.
const char TableUnits[] = "         (s)    (s)    (s)      (s)    (ml)    (ml)      (ml/s)     (ml/s)";

// The widths are minimums: a value too long for its field is printed whole and pushes the rest of
// the row to the right. Volumes and flows are rounded to whole units, 512.6 to 513.
std::string table_row(int n, const BreathFigures& f) {
  return format("%3d  %7.2f %6.2f %6.2f %8.2f %7.0f %7.0f %10.0f %10.0f", n, f.start_s, f.ti_s, f.te_s,
                f.period_s, f.insp_ml, f.exp_ml, f.insp_flow_ml_s, f.exp_flow_ml_s);
}

// The table's heading at y on the page; returns the first row's baseline.
double table_heading(PdfPage* p, double y, bool continued) {
  text(p, LEFT, y, continued ? "RESPIRATII (continuare)" : "RESPIRATII", PDF_SANS_BOLD, 10);
  text(p, LEFT, y + 1.4 * TABLE_LINE, TableHeading, PDF_MONO, TABLE_SIZE);
  text(p, LEFT, y + 2.4 * TABLE_LINE, TableUnits, PDF_MONO, TABLE_SIZE);
  line(p, LEFT, y + 2.9 * TABLE_LINE, RIGHT, y + 2.9 * TABLE_LINE, 0.4, Black);
  // The heading takes four table lines, so one placed at 60 puts its first row at 60 + 4 * 9.2 =
  // 96.8.
  return y + 4 * TABLE_LINE;
}

// Every breath, one row each, from y on; the rows that do not fit go on
// new pages. Last, the mean of each column.
void draw_breaths(PdfDocument* d, const ReportContent& c, double y) {
  if (!c.indices) return;
  PdfPage* p = &d->pages.back();
  // Indices can be present without rows, when they were stored with the record and their breaths
  // could not be found again; a sentence then replaces the table.
  if (c.breaths.empty()) {
    text(p, LEFT, y, "RESPIRATII", PDF_SANS_BOLD, 10);
    text(p, LEFT, y + 1.6 * LINE, "Respiratiile indicilor memorati nu se regasesc in semnal.", PDF_SANS,
         BODY_SIZE);
    return;
  }
  y = table_heading(p, y, false);
  BreathFigures sum{};
  int n = static_cast<int>(c.breaths.size());
  // Runs one pass more than there are breaths, so that the row of means gets the page check too.
  // With three breaths, passes 0 to 2 print rows, and pass 3 only opens a new page if needed
  // before it leaves the loop.
  for (int i = 0; i <= n; ++i) {
    if (y > BOTTOM) {
      d->pages.emplace_back();
      // Taken again because the following rows belong on the new page, and growing the list of
      // pages may leave the old pointer invalid.
      p = &d->pages.back();
      y = table_heading(p, 60, true);
    }
    if (i == n) break;
    BreathFigures f = breath_figures(c.breaths[i]);
    text(p, LEFT, y, table_row(i + 1, f), PDF_MONO, TABLE_SIZE);
    // A mean of the start times would say nothing, so this field is not summed and the last row
    // leaves it out.
    sum.start_s = 0;
    sum.ti_s += f.ti_s, sum.te_s += f.te_s, sum.period_s += f.period_s;
    sum.insp_ml += f.insp_ml, sum.exp_ml += f.exp_ml;
    sum.insp_flow_ml_s += f.insp_flow_ml_s, sum.exp_flow_ml_s += f.exp_flow_ml_s;
    y += TABLE_LINE;
  }
  line(p, LEFT, y - 0.6 * TABLE_LINE, RIGHT, y - 0.6 * TABLE_LINE, 0.4, Black);
  // n is at least 1 here, since an empty list returned above. Each breath weighs the same however
  // long it lasted: flows of 500 and 300 give 400.
  std::string mean = format("medie         %6.2f %6.2f %8.2f %7.0f %7.0f %10.0f %10.0f", sum.ti_s / n,
                            sum.te_s / n, sum.period_s / n, sum.insp_ml / n, sum.exp_ml / n,
                            sum.insp_flow_ml_s / n, sum.exp_flow_ml_s / n);
  text(p, LEFT, y + 0.4 * TABLE_LINE, mean, PDF_MONO, TABLE_SIZE);
}

// A name's characters safe in a file name: letters and digits, the rest '_'.
std::string file_safe(const std::string& s) {
  std::string out;
  for (char ch : s) {
    unsigned char u = static_cast<unsigned char>(ch);
    // Works byte by byte, so an accented letter of two bytes in UTF-8 becomes two underscores.
    // Spaces, dots and slashes are replaced as well, which keeps the result a single file name.
    // The test for 128 comes first so that the locale cannot let other bytes through.
    out += (u < 128 && std::isalnum(u)) ? ch : '_';
  }
  return out.empty() ? "pacient" : out;
}

// Says where the report went.
void say_reported(const std::string& name) { say_done("Tiparit; PDF in", name); }

// The short words for a printer that refused.
const char* printer_failure(PrinterResult r) {
  switch (r) {
    case PRINTER_NO_DEFAULT: return "lipseste imprimanta implicita";
    case PRINTER_NO_SPOOLER: return "serviciul de tiparire nu raspunde";
    case PRINTER_FILE_FAILED: return "fisierul imprimantei nu se scrie";
    case PRINTER_UNKNOWN: return "imprimanta necunoscuta";
    default: return "imprimanta refuza lucrarea";
  }
}

}  // namespace

// The plain-text form of the report, which print_report sends to a file printer or falls back on
// when the PDF could not be written. It needs only the record and the indices, not the signal.
std::string report_text(const PatientRecord& r, const RespiratoryIndices& x) {
  std::string out;
  add(&out, "   DATE PERSONALE\n\n");
  add(&out, "Nume       : %s\n", field_text(r.name, NAME_FIELD).c_str());
  add(&out, "Prenume    : %s\n", field_text(r.first_name, FIRST_NAME_FIELD).c_str());
  add(&out, "Varsta     : %s\n", field_text(r.age, AGE_FIELD).c_str());
  add(&out, "Data test  : %02d/%02d/%04d\n\n", r.day, r.month, r.year);
  add(&out, "   REZULTATE\n\n");
  for (const IndexDescription& d : INDEX_TABLE)
    out += index_line(d.report_label, d.report_format, stored_index_value(d, x), d.unit) + "\n";
  out += "\n";
  return out;
}

std::string lab_name(const std::string& lab) {
  FILE* f = open_regular_file(lab + "/" + LabNameFile, "rb");
  if (!f) return DefaultLabName;
  char line[128] = {};
  bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  // At most 127 bytes of the first line are used. Line ends and trailing spaces are stripped in
  // any mix, so a line ended by CR LF works, and a line of spaces alone ends up empty and gives
  // the default name.
  std::string name = got ? line : "";
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
  return name.empty() ? DefaultLabName : name;
}

ReportContent report_content(const PatientRecord& record, const std::string& lab) {
  ReportContent c;
  c.record = record;
  c.lab_name = lab_name(lab);
  // A copy, so the report does not change if the signal in memory is replaced later.
  c.signal.assign(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  c.markers.assign(signal_markers.at, signal_markers.at + signal_markers.count);
  c.method = filter_description();
  c.indices = app_state.indices_calculated;
  // Values, check, marks and breaths keep their defaults from here; the drawing functions test
  // c.indices before showing any results.
  if (!c.indices) return c;
  const ShownIndices& s = shown_indices;
  bool same_signal = s.shown && std::memcmp(s.signal, AnalysisSignal, SIGNAL_SAMPLES) == 0;
  c.computed = indices_breaths(&c.breaths, &c.maxima, &c.minima);
  if (c.computed) {
    // The values "Calcul" computed and showed, unrounded.
    c.values = s.values;
    c.check = s.check;
    return c;
  }
  // Stored indices are shown as stored, with the check "Calcul" makes of them.
  c.values = stored_index_values(respiratory_indices);
  // The check already shown is reused only if it was made for this very signal and from these same
  // stored indices; otherwise it is made again from the stored values and an automatic count of
  // the breaths.
  if (same_signal && !s.computed && same_indices(s.stored, respiratory_indices)) c.check = s.check;
  else c.check = check_indices(c.values, automatic_breath_count());
  return c;
}

PdfDocument report_document(const ReportContent& c) {
  PdfDocument d;
  d.title = "Raport " + field_text(c.record.name, NAME_FIELD) + " " +
            field_text(c.record.first_name, FIRST_NAME_FIELD);
  d.pages.emplace_back();
  PdfPage* p = &d.pages.back();
  draw_header(p, c);
  draw_patient(p, c);
  draw_trace(p, c);
  draw_results(p, c);
  // Must be the last drawing step, as it may add pages and so leave p invalid. It starts at 385 +
  // 17 * 10.5 = 563.5, which leaves the results about fifteen lines; a longer list of indices
  // would run into the table.
  draw_breaths(&d, c, RESULTS_TOP + 17 * RESULTS_LINE);
  return d;
}

int write_report_pdf(const ReportContent& c, const std::string& folder, std::string* name, std::string* pdf,
                     std::string* reason) {
  // Rendering comes before anything touches the disk, so a failure here leaves no folder and no
  // file. EIO merely marks the failure; the explanation is in *reason.
  if (!pdf_render(report_document(c), pdf, reason)) return EIO;
  int error = make_directory(folder);
  if (error != 0) return error;
  const PatientRecord& r = c.record;
  std::string base = file_safe(field_text(r.name, NAME_FIELD)) + "_" +
                     file_safe(field_text(r.first_name, FIRST_NAME_FIELD)) +
                     format("_%04d-%02d-%02d", r.year, r.month, r.day);
  // The first try has no suffix, the next ones end in _2, _3 and so on up to _9999. Creating the
  // file is itself the test for a taken name, so nothing can slip in between a check and the
  // write. Any error other than EEXIST ends the search at once, and *name is set only on success.
  for (int k = 1; k < 10000; ++k) {
    std::string file = base + (k == 1 ? "" : format("_%d", k)) + ".pdf";
    error = create_new_file(folder + "/" + file, pdf->data(), pdf->size());
    if (error == EEXIST) continue;
    if (error == 0) *name = file;
    return error;
  }
  return EEXIST;
}

bool print_report(const PatientRecord& record, std::string* pdf_name) {
  // Any answer but 'd' counts as success: nothing is written or printed and *pdf_name is left as
  // it was.
  if (ask_question("Tiparire (d/n) ?:", "dn") != 'd') return true;
  std::string name, pdf, reason;
  std::string folder = lab_directory() + "/" + ReportFolder;
  int error = write_report_pdf(report_content(record, lab_directory()), folder, &name, &pdf, &reason);
  if (error != 0) {
    log_refusal(folder.c_str(), reason.empty() ? std::strerror(error) : reason.c_str());
  } else {
    name = std::string(ReportFolder) + "/" + name;
    session_log("report %s", name.c_str());
  }
  // A file printer gets the report's text as it always did; a spooler the PDF.
  PrinterResult printed;
  // A failed PDF does not stop the printing: the text report goes out instead.
  if (printer_destination().file || error != 0) {
    printed = printer_send(report_text(record, respiratory_indices), PRINT_RAW, &reason);
  } else {
    printed = printer_send(pdf, PRINT_PDF, &reason);
  }
  // Set before the printer's result is looked at, because the file exists even if the printer
  // refuses.
  if (error == 0 && pdf_name) *pdf_name = name;
  // When both the PDF and the printing failed, only the printer's failure is said on the prompt
  // line; the other is in the log.
  if (printed != PRINTER_OK) {
    refuse(MSG_SAVED_NOT_PRINTED, printer_failure(printed));
    return false;
  }
  // Here the text was printed but no PDF was kept, which also counts as false.
  if (error != 0) {
    refuse(MSG_REPORT_NOT_WRITTEN, error_reason(error));
    return false;
  }
  say_reported(name);
  return true;
}
