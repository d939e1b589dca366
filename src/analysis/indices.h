// Segmentation of the signal into breaths and the respiratory indices.
#pragma once
#include <cstdint>

constexpr int EXTREMES_MAX = 120;

struct RespiratoryIndices {
  int16_t freq_max_x10 = 0;
  int16_t freq_min_x10 = 0;
  int16_t freq_mean_x10 = 0;
  int16_t volume_max_ml = 0;
  int16_t volume_mean_ml = 0;
  int16_t volume_min_ml = 0;
  int16_t vems_ml_s = 0;
  int16_t vims_ml_s = 0;
  int16_t dv_x10 = 0;
  int16_t dv_max_x10 = 0;
  int16_t tiffeneau_pct = 0;
};

extern RespiratoryIndices respiratory_indices;
extern int16_t MaximaList[EXTREMES_MAX];
extern int16_t MinimaList[EXTREMES_MAX];
