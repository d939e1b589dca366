// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson file's reader: each line checked, the first error refused with
// its line and reason.
#include "lesson/lesson_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Reads a lesson's text into a Lesson, stopping at the first error. Each line is trimmed and split
// at its first colon, and the key picks a check that stores the value straight into the lesson.
// What depends on several lines, such as the references a recorded signal needs, is checked after
// the last line, so keys may come in any order. Reasons for a refusal gather in the reader and
// reach the caller with a line number.
const char* const StepNames[STEP_KINDS] = {"inregistrare", "incarcare", "filtrare", "calcul", "antrenare"};
// A name's position here becomes its QuestionKind and indexes the units and references, so the
// order must follow the enum.
const char* const QuestionNames[QUESTION_KINDS] = {
    "frecventa_medie", "frecventa_maxima", "frecventa_minima", "perioada_maxima", "vc", "cv", "volum_minim",
    "pauza",           "respiratii",       "saturate",         "alegere"};
const char* const QuestionUnits[QUESTION_KINDS] = {"resp/min", "resp/min", "resp/min", "s", "ml", "ml",
                                                   "ml",       "s",        "",         "",  ""};

namespace {

// Spaces off both ends.
std::string trimmed(const std::string& s) {
  // The '\r' lets files with CRLF line ends read the same as others. A blank text has no first
  // character to keep and gives "".
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The fields of a value between '|'.
std::vector<std::string> fields(const std::string& value) {
  // Nothing after the last '|' means no field there: "vc | Text |" gives two fields, and the
  // question is refused for its count.
  std::vector<std::string> out;
  std::stringstream in(value);
  std::string f;
  while (std::getline(in, f, '|')) out.push_back(trimmed(f));
  return out;
}

// A finite number filling the whole text.
bool number(const std::string& text, double* v) {
  // strtod reads nothing from an empty text and stops at its end, which the test below would take
  // for a valid 0.
  if (text.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(text.c_str(), &end);
  // Refuses trailing characters as in "12x", and also "inf", "nan" and values too large for a
  // double.
  return *end == '\0' && std::isfinite(*v);
}

// Numbers separated by spaces: exactly n of them (n2 when a second count is allowed).
bool numbers(const std::string& value, std::vector<double>* out, size_t n, size_t n2 = 0) {
  std::stringstream in(value);
  std::string word;
  out->clear();
  double v;
  while (in >> word) {
    if (!number(word, &v)) return false;
    out->push_back(v);
  }
  // With n2 left at 0 there is no second count, so an empty value cannot pass through it.
  return out->size() == n || (n2 && out->size() == n2);
}

// The index of a name in a table of names, or -1.
int name_index(const char* const* names, int count, const std::string& name) {
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}

// Holds the state of one parse. The lesson belongs to the caller and is filled as lines are read,
// so after a failure it is partly filled. The checks return false through fail, which keeps the
// reason.
struct Reader {
  Lesson* lesson;
  std::string reason;

  bool fail(const char* why) {
    reason = why;
    return false;
  }

  // A range of two numbers, low <= high, both within [lowest, highest].
  bool range(const std::string& v, double lowest, double highest, double* low, double* high) {
    std::vector<double> x;
    if (!numbers(v, &x, 2)) return fail("asteptam doua numere");
    if (x[0] > x[1]) return fail("primul numar este mai mare decat al doilea");
    // With the order already checked, testing the low end against the minimum and the high end
    // against the maximum covers both numbers. The outputs are written after every check has
    // passed.
    if (x[0] < lowest || x[1] > highest) return fail("numar in afara limitelor");
    *low = x[0];
    *high = x[1];
    return true;
  }

  // One number within [lowest, highest].
  bool one(const std::string& v, double lowest, double highest, double* out) {
    std::vector<double> x;
    if (!numbers(v, &x, 1)) return fail("asteptam un numar");
    if (x[0] < lowest || x[0] > highest) return fail("numar in afara limitelor");
    *out = x[0];
    return true;
  }

  bool signal(const std::string& v) {
    // The assignment is also the result: true.
    if (v == "model") return lesson->from_model = true;
    if (v.rfind("fisier", 0) == 0) {
      // Skips the six letters of "fisier"; the rest, trimmed, is the name, which may contain
      // spaces.
      lesson->file = trimmed(v.substr(6));
      if (lesson->file.empty()) return fail("lipseste numele fisierului");
      lesson->from_model = false;
      return true;
    }
    return fail("semnal: model sau fisier NUME");
  }

  bool step(const std::string& v) {
    std::vector<std::string> f = fields(v);
    // A '|' inside the instruction would make a third field, so such a step is refused.
    if (f.size() != 2 || f[1].empty()) return fail("pas: TIP | TEXT");
    int kind = name_index(StepNames, STEP_KINDS, f[0]);
    if (kind < 0) return fail("tip de pas necunoscut");
    if (f[1].size() > LESSON_TEXT_MAX) return fail("text prea lung");
    if (lesson->steps.size() >= LESSON_STEPS_MAX) return fail("prea multi pasi");
    lesson->steps.push_back({static_cast<StepKind>(kind), f[1]});
    return true;
  }

  // A choice's letters: the last "(a/b/c)" of its text.
  bool choice_letters(LessonQuestion* q, const std::string& tolerance) {
    // Taking the last parentheses lets the question's wording have its own earlier ones.
    size_t open = q->text.rfind('('), close = q->text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
      return fail("alegerea nu arata literele intre paranteze");
    // "(A/b/c)" gives "abc". Slashes are passed over, while a digit or a space between the
    // parentheses refuses the question.
    for (size_t i = open + 1; i < close; ++i) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(q->text[i])));
      if (std::isalpha(static_cast<unsigned char>(c))) q->letters.push_back(c);
      else if (c != '/') return fail("alegerea nu arata literele intre paranteze");
    }
    // For a choice the third field holds the right letter instead of a tolerance. It is lowered
    // like the letters, so "B" matches 'b'; empty parentheses leave no letter to match and are
    // refused here.
    if (tolerance.size() != 1 ||
        q->letters.find(static_cast<char>(std::tolower(tolerance[0]))) == std::string::npos)
      return fail("raspunsul alegerii nu este una din litere");
    q->answer = static_cast<char>(std::tolower(tolerance[0]));
    return true;
  }

  bool question(const std::string& v) {
    std::vector<std::string> f = fields(v);
    if (f.size() != 3 || f[1].empty()) return fail("intrebare: TIP | TEXT | TOLERANTA");
    int kind = name_index(QuestionNames, QUESTION_KINDS, f[0]);
    if (kind < 0) return fail("tip de intrebare necunoscut");
    if (f[1].size() > LESSON_TEXT_MAX) return fail("text prea lung");
    if (lesson->questions.size() >= LESSON_QUESTIONS_MAX) return fail("prea multe intrebari");
    // Built apart and added at the end, so a refused question never enters the lesson.
    LessonQuestion q;
    q.kind = static_cast<QuestionKind>(kind);
    q.text = f[1];
    if (q.kind == Q_CHOICE) {
      if (!choice_letters(&q, f[2])) return false;
    } else {
      std::string t = f[2];
      // "10%" is stored as 0.1 with relative set, "5" as 5 with it clear. The trim after the sign
      // is removed also accepts "10 %".
      q.relative = !t.empty() && t.back() == '%';
      if (q.relative) t.pop_back();
      if (!number(trimmed(t), &q.tolerance) || q.tolerance < 0) return fail("toleranta gresita");
      if (q.relative) q.tolerance /= 100.0;
    }
    lesson->questions.push_back(q);
    return true;
  }

  bool reference(const std::string& v) {
    std::stringstream in(v);
    std::string name, value;
    in >> name >> value;
    int kind = name_index(QuestionNames, QUESTION_KINDS, name);
    double x;
    // A choice carries its answer in its own line, so it takes no reference.
    if (kind < 0 || kind == Q_CHOICE) return fail("tip de referinta necunoscut");
    // A missing value leaves the text empty, which number refuses.
    if (!number(value, &x)) return fail("asteptam un numar");
    lesson->reference[kind] = x;
    lesson->has_reference[kind] = true;
    return true;
  }

  bool yes_no(const std::string& v, bool* out) {
    if (v != "da" && v != "nu") return fail("asteptam da sau nu");
    *out = v == "da";
    return true;
  }

  // Sends a key to its check. A repeated setting replaces the earlier one, while "pas" and
  // "intrebare" add to their lists in file order.
  bool line(const std::string& key, const std::string& v) {
    BreathingPattern& p = lesson->pattern;
    std::vector<double> x;
    // The comma expression stores the title and yields true.
    if (key == "titlu") return v.empty() ? fail("titlu gol") : (lesson->title = v, true);
    if (key == "semnal") return signal(v);
    if (key == "frecventa") return range(v, 3, 120, &p.rate_low, &p.rate_high);
    if (key == "volum") return range(v, 50, 6000, &p.volume_low, &p.volume_high);
    if (key == "inspir") return one(v, 0.2, 0.6, &p.ti_ratio);
    if (key == "neregulat") return yes_no(v, &p.irregular);
    if (key == "suspin") return one(v, 0, 3600, &p.sigh_every);
    if (key == "artefact") return one(v, 0, 3600, &p.artefact_every);
    // Given in percent and kept as a share: 25 becomes 0.25. The division runs once the value has
    // passed its check.
    if (key == "saturare") return one(v, 0, 100, &p.clipped_fraction) && (p.clipped_fraction /= 100, true);
    if (key == "zgomot") return one(v, 0, 50, &p.noise);
    if (key == "durata") return one(v, 100, 3600, &p.seconds);
    if (key == "pauza") {
      if (!numbers(v, &x, 1, 2)) return fail("pauza: LUNGIME [LA FIECARE]");
      // "10 60" is a pause of 10 s about every 60 s; the interval may not be shorter than the
      // pause. With one number the interval is set to 0.
      if (x[0] < 0 || x[0] > 120 || (x.size() == 2 && (x[1] < x[0] || x[1] > 3600)))
        return fail("numar in afara limitelor");
      p.pause_length = x[0];
      p.pause_every = x.size() == 2 ? x[1] : 0;
      return true;
    }
    if (key == "pas") return step(v);
    if (key == "intrebare") return question(v);
    if (key == "referinta") return reference(v);
    return fail("cheie necunoscuta");
  }

  // What a whole lesson needs once every line is read; a line number for the error.
  bool whole(int last_line, int* error_line) {
    *error_line = last_line;
    // Something absent has no line of its own, so the error is placed on the last line read.
    if (lesson->title.empty()) return fail("lipseste titlul");
    if (lesson->steps.empty()) return fail("lipsesc pasii");
    if (lesson->questions.empty()) return fail("lipsesc intrebarile");
    // A model lesson gets its truth from the generated breathing; a recorded one has just its
    // references, so each question that is not a choice needs one.
    if (!lesson->from_model)
      for (const LessonQuestion& q : lesson->questions)
        if (q.kind != Q_CHOICE && !lesson->has_reference[q.kind])
          return fail("lipseste referinta unei intrebari");
    return true;
  }
};

}  // namespace

// The lesson is reset first, so nothing of an earlier one remains. The reason is written on
// failure alone, but the error line also changes on success, to the count of lines.
bool lesson_parse(const std::string& text, Lesson* lesson, int* error_line, std::string* reason) {
  *lesson = Lesson{};
  Reader r{lesson, ""};
  std::stringstream in(text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    // Blank lines and remarks are counted too, so the number reported matches the line in the
    // file.
    ++n;
    std::string l = trimmed(raw);
    // A '#' starts a remark just at the beginning of a line; later on it belongs to the value.
    if (l.empty() || l[0] == '#') continue;
    // Splitting at the first colon leaves later ones in the value: "titlu: Ora 1: pauza" has the
    // title "Ora 1: pauza".
    size_t colon = l.find(':');
    bool ok = colon != std::string::npos ? r.line(trimmed(l.substr(0, colon)), trimmed(l.substr(colon + 1)))
                                         : r.fail("lipseste ':'");
    if (!ok) {
      *error_line = n;
      *reason = r.reason;
      return false;
    }
  }
  if (r.whole(n, error_line)) return true;
  *reason = r.reason;
  return false;
}
