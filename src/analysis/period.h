// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of one breathing period and its classification by the network.
#pragma once
#include <cstdint>

// The number of input points c that a period of P samples fills among
// n_points inputs: 18 for 1 s, n_points for 12 s, linear between.
int period_point_count(int P, int n_points);
// Resamples period n (MinimaList[n] to MinimaList[n + 1]) into the network's
// example_input and forms the input kind of option_net_kind.
void build_period_input(int n);
// Frames one period over the plot in the given rectangle; Enter classifies it.
void choose_period(int left, int top, int right, int bottom);
