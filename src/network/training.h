// Training on random breaths.
#pragma once

void cmd_train(void);
