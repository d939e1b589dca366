// Analysis still to come: each does nothing yet.
#include "analysis/fourier.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "analysis/workbench.h"

// Defines the shared signal, indices and extreme lists, all zero at program start, beside plot,
// command and view functions with empty bodies.
uint8_t AnalysisSignal[SIGNAL_SAMPLES];
RespiratoryIndices respiratory_indices;
int16_t MaximaList[EXTREMES_MAX];
int16_t MinimaList[EXTREMES_MAX];

void plot_signal(const uint8_t*, int, int, int, int) {}

void cmd_analysis(void) {}

void fourier_view(int, int, int, int, float*, float*, int16_t, const int16_t*) {}
