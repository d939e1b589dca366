// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation views (an example drawn and turned into network input) and
// the shape panel.
#pragma once
#include <cstdint>

// Makes a new random breath, writes its network input and target code, and
// owes the screen its picture in the upper work area (graphics_owe).
void generate_random_example(double* example_input, double* example_target, int16_t n_inputs,
                             int16_t n_outputs);
// Makes the breath of the given segment ends and amplitudes, writes its input
// and code, and owes the screen its picture.
void generate_demo_example(double* example_input, double* example_target, int16_t n_inputs, int16_t n_outputs,
                           double t1, double t2, double t3, double base_insp, double level, double base_exp);
// Shows a code in the lower work area: mode 0 the example's classes, mode 1 the network's answer.
void draw_shape_panel(const double* code, const double* values, int mode);
// The position marks of a mode-0 panel of values that lie right of what the
// next panel clears, so they stay on the screen: their x into xs (at most 5),
// the count returned.
int stray_marks(const double* values, int* xs);
// Draws such marks again (of panels that were kept but never drawn), in the
// panel's viewport, before the panel that follows them.
void draw_stray_marks(const int* xs, int n);

// The ten fill patterns of the output shading, one per tenth of a value.
extern const unsigned char ShadePatterns[10][8];
// Class code (0..3) to text.
extern const char* const ClassNames[4];
// Peak code (0..3) to text.
extern const char* const PeakNames[4];
// The pattern index of an output value: its tenths, 9 for 0.9 and above.
int shade_index(double value);
