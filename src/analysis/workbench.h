// The analysis workbench.
#pragma once

void cmd_analysis(void);
