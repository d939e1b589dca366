// SPDX-License-Identifier: GPL-3.0-or-later
// "Optiuni"/"Calibrare": the converter's zero and gain against a known
// volume pumped through the transducer, and the check of a calibration.
#pragma once

// The calibration (or, when there is one, the choice of a new one or its
// check "Verificare" at +-3 %), read from the converter as tracking reads it.
void cmd_calibrate(void);
