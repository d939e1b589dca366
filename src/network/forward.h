// The forward pass and the decoding of the output code.
#pragma once

// Computes act1, act2 and act3 from act0.
void forward_pass(void);
// code[k] = 1.0 when trunc(outputs[k] * 10) >= 5, else 0.0, for all n_outputs.
void decode_outputs(double* code, const double* outputs);
