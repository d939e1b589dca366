// SPDX-License-Identifier: GPL-3.0-or-later
// The forward pass and the decoding of the output code.
#pragma once

// The network's inner loops are built twice on x86-64, for AVX2 and for any
// processor; the loader picks one when the program starts. Both give the same
// bits (no contraction into multiply-adds: -ffp-contract=off everywhere).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NETWORK_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NETWORK_LOOP_CLONES
#endif

// Computes act1, act2 and act3 from act0.
void forward_pass(void);
// code[k] = 1.0 when trunc(outputs[k] * 10) >= 5, else 0.0, for all n_outputs.
void decode_outputs(double* code, const double* outputs);
