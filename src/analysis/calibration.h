// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's calibration against a known volume, and the scale every
// volume of the signal is read with: the calibration where there is one and
// the signal came from the converter, else 4000 ml over the range 0..255.
#pragma once
#include <cstdint>
#include <string>

struct Calibration {
  bool valid = false;
  double zero = 0;         // the converter's reading at rest (units)
  double ml_per_unit = 0;  // the volume of one unit
  std::string date;        // YYYY-MM-DD, when it was made
};
extern Calibration calibration;

// Where the signal in memory came from, for its volume scale.
enum SignalScale {
  SCALE_CONVERTER,  // the converter, a replay or a plain file: the calibration applies
  SCALE_FILE_ML,    // a standard file's volume channel, scaled 4000 ml = 255
  SCALE_UNKNOWN     // a standard file's channel that is no volume (percentile scaling)
};
extern SignalScale signal_scale;

// True when the signal's volumes are read with the calibration.
bool volumes_calibrated(void);
// A difference of units in ml.
double volume_ml(double units);
// A sample's level in ml from the zero (the calibration's, or the zero line).
double level_ml(double sample);

// The converter's zero: the mean of the samples.
double calibration_zero(const uint8_t* samples, int n);
// The median swing (units, peak to trough) of a known volume pumped in and
// out: swings are counted with a hysteresis of a third of the whole range;
// false when fewer than `at_least` swings of at least `smallest` units came.
bool calibration_swing(const uint8_t* samples, int n, int at_least, double smallest, double* swing);

// The calibration file's text, and back; false for a text that is none.
std::string calibration_text(const Calibration& c);
bool calibration_parse(const std::string& text, Calibration* c);
// The file it is kept in, in the lab directory.
constexpr const char CALIBRATION_FILE[] = "calibrare.cal";
// Reads the lab directory's calibration (none when there is no valid file).
void calibration_load(void);
