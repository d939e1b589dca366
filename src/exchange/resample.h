// SPDX-License-Identifier: GPL-3.0-or-later
// Gaps and rate conversion of a sampled channel (pure computation over arrays).
#pragma once

// Replaces every gap (a NaN or infinite sample) by the last valid sample
// before it; gaps at the very start take the first valid sample. Returns
// false (nothing changed) when no sample is valid.
bool hold_gaps(double* x, long n);

// The number of samples at out_rate that n samples at in_rate cover.
long resampled_length(long n, double in_rate, double out_rate);

// Resamples x (n samples at in_rate) to out_rate through a Blackman-windowed
// sinc: when reducing the rate its cutoff lies below the new Nyquist
// frequency, so that nothing above the new band folds into it; otherwise it
// interpolates (at the same rate it gives the samples back). Writes count output
// samples from output index first (time first / out_rate) into out; the
// signal is held at its first and last sample beyond its ends.
void resample(const double* x, long n, double in_rate, double out_rate, long first, long count, double* out);

// The input samples that output samples first .. first+count-1 of resample
// read (the kernel's reach), clipped to the signal's total samples:
// [*lo, *hi).
void resample_reach(long total, double in_rate, double out_rate, long first, long count, long* lo, long* hi);

// resample over a part of the signal: x holds samples origin .. origin+n-1
// of a signal of total samples, which must cover resample_reach of the
// output asked; gives what resample over the whole signal gives.
void resample_part(const double* x, long origin, long n, long total, double in_rate, double out_rate,
                   long first, long count, double* out);
