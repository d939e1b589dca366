// Training, use and demonstration still to come: each does nothing yet.
#include "network/training.h"
#include "network/use.h"

void cmd_train(void) {}

void cmd_use(void) {}

void cmd_demonstration(void) {}

void classify_example(int16_t) {}
