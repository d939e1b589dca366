// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's calibration: the swing of a known volume, the file it is
// kept in, the volumes read with it, and the whole dialog on a simulated
// transducer played through the virtual converter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "analysis/calibration.h"
#include "analysis/signal.h"
#include "support/biosignal_files.h"
#include "support/run.h"
#include "support/screen.h"

namespace {

// Builds synthetic transducer signals and follows them from the bare swing measurement up to whole
// program runs. The first tests call the calibration functions directly, with samples or text held
// in memory. The dialog tests type keys into the program through CalibrationRun, which plays the
// samples through the converter, and then read the screen, the log or the calibration file. Runs
// of one CalibrationRun share a directory, so a calibration kept by one run is in force in the
// next.
constexpr double PI = 3.14159265358979323846;
constexpr double DEFAULT_UNITS_PER_ML = SIGNAL_TOP / SIGNAL_FULL_SCALE_ML;

// A transducer at rest at level for rest samples, then a known volume pumped
// in and out (a period of 4 s) for pumping samples, at a gain of the default scale.
std::vector<uint8_t> transducer(double volume_ml, double gain, int rest = 500, int pumping = 2500,
                                double level = 60) {
  std::vector<uint8_t> s(rest, static_cast<uint8_t>(level));
  // 2000 ml at gain 1 is 2000 * 255 / 4000, about 127.5 units; even at gain 1.25 the crest stays
  // near 219, below the 255 a byte can hold.
  double a = volume_ml * DEFAULT_UNITS_PER_ML * gain;
  // The cosine term runs from 0 to 1 and back every 400 samples, so the pumping starts at level
  // without a jump, and level is its trough.
  for (int i = 0; i < pumping; ++i)
    s.push_back(static_cast<uint8_t>(std::lround(level + a * (1 - std::cos(2 * PI * i / 400)) / 2)));
  return s;
}

TEST(CalibrationSwing, IsTheMedianCrestToTroughOfThePumping) {
  std::vector<uint8_t> s = transducer(2000, 1.0, 0, 1500);
  double swing = 0;
  ASSERT_TRUE(calibration_swing(s.data(), 1500, 2, 10, &swing));
  EXPECT_EQ(swing, std::lround(2000 * DEFAULT_UNITS_PER_ML));
  // One stroke twice as deep among ordinary ones does not move the median.
  for (int i = 600; i < 800; ++i) s[i] = static_cast<uint8_t>(std::min(255.0, 60 + (s[i] - 60) * 1.5));
  // Samples 600 to 799 hold only the fall after the second crest; the untouched strokes still
  // outnumber it, so the same swing is expected.
  ASSERT_TRUE(calibration_swing(s.data(), 1500, 2, 10, &swing));
  EXPECT_EQ(swing, std::lround(2000 * DEFAULT_UNITS_PER_ML));
}

TEST(CalibrationSwing, RefusesTooSmallOrTooFewStrokes) {
  double swing = 0;
  std::vector<uint8_t> small = transducer(100, 1.0, 0, 1500);  // 6 units
  EXPECT_FALSE(calibration_swing(small.data(), 1500, 2, 10, &swing));
  std::vector<uint8_t> flat(1500, 128);
  EXPECT_FALSE(calibration_swing(flat.data(), 1500, 2, 10, &swing));
  // The stroke is as deep as those accepted above and the padding stays at its trough, so only the
  // number of strokes can cause the refusal.
  std::vector<uint8_t> one = transducer(2000, 1.0, 0, 400);  // a single stroke
  one.resize(1500, 60);
  EXPECT_FALSE(calibration_swing(one.data(), 1500, 2, 10, &swing));
}

TEST(CalibrationFile, ComesBackAsWrittenAndRefusesWhatIsNoCalibration) {
  Calibration c{true, 101.25, 12.5, "2027-01-02"}, back;
  ASSERT_TRUE(calibration_parse(calibration_text(c), &back));
  EXPECT_TRUE(back.valid);
  EXPECT_DOUBLE_EQ(back.zero, 101.25);
  EXPECT_DOUBLE_EQ(back.ml_per_unit, 12.5);
  EXPECT_EQ(back.date, "2027-01-02");
  // The texts are empty, cut short, headed by another first line, or carry a negative scale, a
  // zero that is no number, or a zero of 900, which no 8-bit sample reaches.
  for (const char* bad :
       {"", "respiro calibrare 1\nzero 100\n", "alt fisier\nzero 1\nml_pe_unitate 1\ndata x\n",
        "respiro calibrare 1\nzero 100\nml_pe_unitate -3\ndata 2027-01-02\n",
        "respiro calibrare 1\nzero nan\nml_pe_unitate 3\ndata 2027-01-02\n",
        "respiro calibrare 1\nzero 900\nml_pe_unitate 3\ndata 2027-01-02\n"})
    EXPECT_FALSE(calibration_parse(bad, &back)) << bad;
}

TEST(CalibrationScale, VolumesUseItOnlyForTheConvertersSignal) {
  // Both are globals shared with the other tests; the body uses EXPECT rather than ASSERT, so a
  // failed check still reaches the lines that restore them.
  Calibration saved = calibration;
  SignalScale scale = signal_scale;
  calibration = Calibration{};
  signal_scale = SCALE_CONVERTER;
  for (double u : {1.0, 17.0, 100.5, -40.0}) {
    EXPECT_EQ(volume_ml(u), u * SIGNAL_FULL_SCALE_ML / SIGNAL_TOP) << "the specified scale, bit for bit";
    EXPECT_EQ(level_ml(128 + u), u * SIGNAL_FULL_SCALE_ML / SIGNAL_TOP);
  }
  calibration = Calibration{true, 100, 20, "2027-01-02"};
  EXPECT_TRUE(volumes_calibrated());
  EXPECT_DOUBLE_EQ(volume_ml(10), 200);
  // 110 lies 10 units above the calibrated zero of 100, and 10 * 20 ml is 200; measured from the
  // default 128 it would be negative.
  EXPECT_DOUBLE_EQ(level_ml(110), 200) << "from the calibrated zero";
  for (SignalScale other : {SCALE_FILE_ML, SCALE_UNKNOWN}) {
    signal_scale = other;
    EXPECT_FALSE(volumes_calibrated());
    EXPECT_EQ(volume_ml(10), 10 * SIGNAL_FULL_SCALE_ML / SIGNAL_TOP) << "a standard file keeps its own scale";
  }
  calibration = saved;
  signal_scale = scale;
}

// Whole-program runs in one lab directory, the converter a .sim file.
struct CalibrationRun {
  ScratchDir lab;
  CalibrationRun() { copy_lab_files(lab.path); }
  RunResult run(const std::string& keys, const std::vector<uint8_t>& stream) {
    // Rewritten before each run, so runs in one directory can play different strokes while the
    // calibration file stays.
    write_file(lab.file("traductor.sim"), std::string(stream.begin(), stream.end()));
    RunOptions o;
    o.cwd = lab.path;
    o.keys = keys;
    o.env = {{"RESPIRO_PARPORT", "sim:" + lab.file("traductor.sim")}};
    o.extra_args = {"--date", "2027-01-02"};
    return run_respiro(o);
  }
  std::string prompt(const RunResult& r) {
    // x 50 is MESSAGE_X, and height - 1 - 19 is getmaxy() - 19, the y that prompt_text_y() gives.
    return read_text_over(r.screen, 50, r.screen.height - 1 - 19, LIGHTGRAY);
  }
};

// "Optiuni"/"Calibrare" from the title screen; after it, "Iesire"/"Da".
const char Calibrare[] = "x{Right}{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Enter}";
// Starts from "Optiuni", the fourth title; two steps to the right is "Iesire", the sixth.
const char Exit[] = "{Right}{Right}{Enter}{Down}{Enter}";

struct Gain {
  const char* name;
  double gain;
};
void PrintTo(const Gain& g, std::ostream* os) { *os << g.name; }

class CalibrationOfATransducer : public ::testing::TestWithParam<Gain> {};

TEST_P(CalibrationOfATransducer, BringsTheKnownVolumeBackAndItsCheckPassesOrFailsAtThreePercent) {
  CalibrationRun c;
  double g = GetParam().gain;
  RunResult r = c.run(std::string(Calibrare) + "2000{Enter}{poll:2200}" + Exit, transducer(2000, g));
  ASSERT_EQ(r.status, 0) << r.err;
  Calibration cal;
  ASSERT_TRUE(calibration_parse(read_file(c.lab.file(CALIBRATION_FILE)), &cal));
  // At gain 0.8 this is 102 units and at 1.25 about 159, so the scale kept should be near 19.6 or
  // 12.6 ml per unit.
  double swing = std::lround(2000 * DEFAULT_UNITS_PER_ML * g);
  EXPECT_NEAR(cal.ml_per_unit * swing, 2000, 20) << "within 1 % of the known volume";
  EXPECT_NEAR(cal.zero, 60, 0.5);
  EXPECT_EQ(cal.date, "2027-01-02");
  char shown[80];
  std::snprintf(shown, sizeof shown, "Calibrat: %.2f ml/unitate, domeniu %.0f ml", cal.ml_per_unit,
                cal.ml_per_unit * 255);
  EXPECT_EQ(c.prompt(r), shown);

  // The check ("v"): the same volume passes; 2.5 % more passes, 4 % more fails.
  struct Check {
    // The volume pumped relative to the 2000 ml typed: 1.025 is 2050 ml, inside the 60 ml that 3 %
    // allows, and 1.04 is 2080 ml, outside it.
    double factor;
    const char* verdict;
  } checks[] = {{1.0, "corect"}, {1.025, "corect"}, {1.04, "gresit"}, {0.96, "gresit"}};
  for (const Check& k : checks) {
    // The check needs the calibration file of the first run, still in c.lab; its stream starts
    // pumping at once, with no rest.
    RunResult v = c.run(std::string(Calibrare) + "v2000{Enter}{poll:1700}" + Exit,
                        transducer(2000 * k.factor, g, 0, 2000));
    ASSERT_EQ(v.status, 0) << v.err;
    std::string p = c.prompt(v);
    EXPECT_EQ(p.rfind("Verificare: ", 0), 0u) << p;
    EXPECT_NE(p.find(std::string("): ") + k.verdict), std::string::npos) << k.factor << ": " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Gains, CalibrationOfATransducer,
                         ::testing::Values(Gain{"Gain0_8", 0.8}, Gain{"Gain1_25", 1.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrationDialog, ASwingTooSmallIsRefusedAndNothingIsKept) {
  CalibrationRun c;
  RunResult r = c.run(std::string(Calibrare) + "2000{Enter}{poll:2200}" + Exit, transducer(100, 1.0));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(c.prompt(r), "Calibrare refuzata: cursa prea mica");
  EXPECT_EQ(r.log, "beep\n");
  EXPECT_FALSE(std::filesystem::exists(c.lab.file(CALIBRATION_FILE)));
}

TEST(CalibrationDialog, EscLeavesTheCalibrationAsItWas) {
  CalibrationRun c;
  // Esc at the volume, and Esc during the rest.
  for (const char* keys : {"{Esc}", "2000{Enter}{poll:100}{Esc}"}) {
    // Exit works only if Esc led back to the menu bar with "Optiuni" still chosen, so status 0
    // checks that as well.
    RunResult r = c.run(std::string(Calibrare) + keys + Exit, transducer(2000, 1.0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(c.lab.file(CALIBRATION_FILE))) << keys;
  }
}

// "Semnal"/"Extern" of demo.dat and "Calcul" with 'a' from "Optiuni"; the
// lower work area's lines read off the screen.
std::vector<std::string> calcul_of_demo(CalibrationRun& c, const std::string& file = "demo.dat",
                                        const std::string& questions = "") {
  std::string dump = c.lab.file("indices.pgm");
  // The two Lefts take the bar from "Semnal" to "Folosire", and the five Rights at the end take it
  // from there to "Iesire". The dump comes in between, while the indices are still shown.
  RunResult r = c.run("x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}" + file + "{Enter}" + questions +
                          "{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}"
                          "ad{dump:" +
                          dump + "}{Enter}{Esc}" + "{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}",
                      transducer(2000, 1.0));
  EXPECT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(dump);
  std::vector<std::string> lines;
  // Without a screen dump the result is empty, and the callers' size assertion stops them before
  // they index it.
  if (s.empty()) return lines;
  // The top of lower_work_area(), 243 on a 480-line screen.
  int top = (s.height - 1) / 2 + 4;
  for (int y : {90, 180}) lines.push_back(read_text_over(s, 22, top + y, 0));
  return lines;
}

TEST(CalibrationDialog, TheIndicesUseTheCalibrationAndSaySo) {
  CalibrationRun c;
  // This run must come before the calibration file is written, since both runs use the same
  // directory.
  std::vector<std::string> plain = calcul_of_demo(c);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[1].find("calibrat"), std::string::npos) << "without a calibration, nothing is said";
  // A calibration of twice the default volume per unit.
  Calibration doubled{true, 128, 2 * SIGNAL_FULL_SCALE_ML / SIGNAL_TOP, "2027-01-02"};
  write_file(c.lab.file(CALIBRATION_FILE), calibration_text(doubled));
  std::vector<std::string> calibrated = calcul_of_demo(c);
  ASSERT_EQ(calibrated.size(), 2u);
  double vc = std::atof(plain[0].c_str() + 10), vc2 = std::atof(calibrated[0].c_str() + 10);
  EXPECT_NEAR(vc2, 2 * vc, 1.0) << plain[0] << " / " << calibrated[0];
  EXPECT_NE(calibrated[1].find("calibrat 2027-01-02"), std::string::npos) << "[" << calibrated[1] << "]";
}

TEST(CalibrationDialog, AChannelThatIsNoVolumeSaysItIsUncalibrated) {
  CalibrationRun c;
  EdfTestSignal belt{"Resp belt", "mV", 100, -100, 100, {}};
  for (int i = 0; i < 9000; ++i) belt.physical.push_back(50 * std::sin(2 * PI * i / 400.0));
  write_edf_by_hand(c.lab.file("belt.edf"), {belt});
  std::vector<std::string> lines = calcul_of_demo(c, "belt.edf", "{Enter}{Enter}");  // channel, start
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("volum necalibrat"), std::string::npos) << lines[1];
}

}  // namespace
