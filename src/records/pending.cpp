// Patient records still to come: each does nothing yet.
#include "records/records.h"

void cmd_record(int, unsigned char) {}
