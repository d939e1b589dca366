// The simulation views still to come: each does nothing yet.
#include "breath/views.h"

void generate_random_example(double*, double*, int16_t, int16_t) {}

void generate_demo_example(double*, double*, int16_t, int16_t, double, double, double, double, double, double) {}

void draw_shape_panel(const double*, const double*, int) {}
