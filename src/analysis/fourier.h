// The Fourier view of the analysed signal, and the precise filter behind it.
#pragma once
#include <cstdint>

// Shows (or, in filter mode, applies) the spectrum re/im of 2^q points.
void fourier_view(int left, int top, int right, int bottom, float* re, float* im, int16_t q, const int16_t* power);
