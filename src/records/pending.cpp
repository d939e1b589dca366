// Patient records still to come: each does nothing yet.
#include "records/external.h"

void cmd_external_signal(void) {}
