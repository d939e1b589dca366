// Patient records still to come: each does nothing yet.
#include "records/external.h"
#include "records/records.h"

void cmd_record(int, unsigned char) {}

void cmd_external_signal(void) {}
