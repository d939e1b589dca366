// The transform still to come: it does nothing yet.
#include "analysis/spectrum.h"

uint8_t precise_filter_mode = 0;

void spectrum_transform(const uint8_t*, int16_t, double*) {}

void apply_net_kind(double*, int16_t) {}
