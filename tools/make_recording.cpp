// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the lab's sample recordings from a breath model of one lab subject:
// a sample file of five minutes (".sim") and a plain signal file of 8192
// samples (".dat") cut from it at 90 s (quiet, deep and one maximal breath). Samples are unsigned bytes,
// 100 per second, 128 the zero line, 0..255 standing for 4000 ml.
//
//   make_recording OUT.sim OUT.dat
//
// The subject breathes quietly, then deeply on instruction, takes one
// maximal breath (vital capacity), recovers and breathes quietly again.
// Breath periods and volumes vary from breath to breath, the end-expiratory
// level wanders slowly, and the sensor adds noise and a faint cardiac ripple.
// The output is the same on every run (a fixed seed).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int RATE = 100;  // samples per second
constexpr int SIM_SECONDS = 300;
constexpr int DAT_SAMPLES = 8192;
constexpr int DAT_OFFSET = 90 * RATE;  // the plain file: 90 s to 171.92 s, the deep breaths
constexpr double ML_PER_UNIT = 4000.0 / 255.0;
constexpr double ZERO_LINE = 128.0;
constexpr double PI = 3.14159265358979323846;
constexpr double NOISE_UNITS = 0.6;    // sensor noise, standard deviation
constexpr double CARDIAC_UNITS = 0.5;  // cardiac ripple amplitude
constexpr double CARDIAC_HZ = 1.2;

// One stretch of the session: how the subject breathes during it.
struct Phase {
  double until_s;       // the phase lasts until this time
  double rate_per_min;  // mean breaths per minute
  double volume_ml;     // mean tidal volume
  double ti_fraction;   // inspiration time over the whole breath
};

const Phase Session[] = {
    {95.0, 15.0, 620.0, 0.40},    // quiet breathing
    {150.0, 12.5, 1500.0, 0.42},  // deep breathing on instruction
    {154.0, 12.5, 3000.0, 0.45},  // one maximal breath
    {200.0, 18.5, 800.0, 0.40},   // recovery, faster
    {1e9, 15.5, 600.0, 0.39},     // quiet breathing again
};

// The generator's state: a fixed-seed linear congruential sequence.
struct Random {
  uint64_t state = 0x5eed2026ULL;
};
Random Rng;

// A uniform number in [0, 1).
double uniform() {
  Rng.state = Rng.state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(Rng.state >> 11) / 9007199254740992.0;
}

// A normal number of mean 0 and standard deviation 1 (Box-Muller).
double normal() {
  double u = uniform(), v = uniform();
  if (u < 1e-12) u = 1e-12;
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * PI * v);
}

// The phase the subject is in at time t seconds.
const Phase& phase_at(double t) {
  for (const Phase& p : Session)
    if (t < p.until_s) return p;
  return Session[sizeof Session / sizeof Session[0] - 1];
}

// A value limited to [lo, hi].
double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Appends one breath: inspiration from trough up to trough + volume (a
// half-cosine), then a passive, exponential-like expiration down to the next
// trough; levels in signal units above the zero line.
void add_breath(std::vector<double>* out, double period_s, double ti_fraction, double trough, double volume,
                double next_trough) {
  int n = static_cast<int>(period_s * RATE + 0.5);
  int ti = static_cast<int>(n * ti_fraction + 0.5);
  int te = n - ti;
  double peak = trough + volume;
  double tau = te / 3.5;
  double span = 1.0 - std::exp(-te / tau);
  for (int k = 0; k < ti; ++k) out->push_back(trough + volume * (1.0 - std::cos(PI * k / ti)) / 2.0);
  for (int k = 0; k < te; ++k) {
    double fall = (1.0 - std::exp(-k / tau)) / span;
    out->push_back(peak + (next_trough - peak) * fall);
  }
}

// One breath of the subject: its period, inspiration fraction, volume
// (signal units) and the trough it starts from.
struct Breath {
  double period_s, ti_fraction, volume, trough;
};

// The subject's breaths until the session is covered; each breath starts a
// little below the zero line so that the breaths stay centred on it.
std::vector<Breath> draw_breaths(double seconds) {
  std::vector<Breath> breaths;
  double t = 0.0, wander = 0.0;
  while (t < seconds + 10.0) {
    const Phase& p = phase_at(t);
    Breath b;
    b.period_s = 60.0 / clamp(p.rate_per_min * (1.0 + 0.07 * normal()), 12.5, 19.5);
    b.ti_fraction = clamp(p.ti_fraction + 0.02 * normal(), 0.33, 0.48);
    b.volume = clamp(p.volume_ml * (1.0 + 0.09 * normal()), 500.0, 3000.0) / ML_PER_UNIT;
    wander = clamp(0.85 * wander + 1.2 * normal(), -6.0, 6.0);
    b.trough = -0.45 * b.volume + wander;
    breaths.push_back(b);
    t += b.period_s;
  }
  return breaths;
}

// The clean volume signal of the whole session, in units around the zero line.
std::vector<double> breathe(int samples) {
  std::vector<Breath> breaths = draw_breaths(static_cast<double>(samples) / RATE);
  std::vector<double> level;
  for (size_t i = 0; i + 1 < breaths.size() && static_cast<int>(level.size()) < samples; ++i) {
    const Breath& b = breaths[i];
    add_breath(&level, b.period_s, b.ti_fraction, b.trough, b.volume, breaths[i + 1].trough);
  }
  level.resize(static_cast<size_t>(samples));
  return level;
}

// The bytes the sensor and converter give for the clean signal.
std::vector<uint8_t> sample(const std::vector<double>& level) {
  std::vector<uint8_t> bytes;
  for (size_t k = 0; k < level.size(); ++k) {
    double t = static_cast<double>(k) / RATE;
    double v =
        ZERO_LINE + level[k] + CARDIAC_UNITS * std::sin(2.0 * PI * CARDIAC_HZ * t) + NOISE_UNITS * normal();
    bytes.push_back(static_cast<uint8_t>(clamp(v, 0.0, 255.0) + 0.5));  // rounded half up
  }
  return bytes;
}

// Writes bytes to a file; true on success.
bool write_bytes(const char* path, const uint8_t* bytes, size_t n) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "usage: make_recording OUT.sim OUT.dat\n"
        "Writes the lab's recordings: 300 s of breathing (OUT.sim) and 8,192 samples of it (OUT.dat).\n");
    return 0;
  }
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::fprintf(stderr, "make_recording: needs OUT.sim OUT.dat, no flags but --help; try --help\n");
    return 2;
  }
  std::vector<uint8_t> bytes = sample(breathe(SIM_SECONDS * RATE));
  if (!write_bytes(argv[1], bytes.data(), bytes.size()) ||
      !write_bytes(argv[2], bytes.data() + DAT_OFFSET, DAT_SAMPLES)) {
    std::fprintf(stderr, "make_recording: cannot write the recordings\n");
    return 1;
  }
  return 0;
}
