// Analysis still to come: each does nothing yet.
#include "analysis/fourier.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "analysis/spectrum.h"
#include "analysis/workbench.h"

uint8_t AnalysisSignal[SIGNAL_SAMPLES];
uint8_t precise_filter_mode = 0;
RespiratoryIndices respiratory_indices;
int16_t MaximaList[EXTREMES_MAX];
int16_t MinimaList[EXTREMES_MAX];

void plot_signal(const uint8_t*, int, int, int, int) {}

void cmd_analysis(void) {}

void spectrum_transform(const uint8_t*, int16_t, double*) {}

void apply_net_kind(double*, int16_t) {}

void fourier_view(int, int, int, int, float*, float*, int16_t, const int16_t*) {}
