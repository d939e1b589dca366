// Shell dialogs still to come: each does nothing yet.
#include "shell/chooser.h"
#include "shell/help.h"

char choose_file(const char*, int, unsigned char*) { return 27; }

void show_help(int, int, int, int, int) {}
