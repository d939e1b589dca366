// Tracking still to come: it does nothing yet.
#include "acquisition/tracking.h"

void cmd_track(char, int, int, int, int) {}
