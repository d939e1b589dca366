// The file chooser.
#pragma once

enum ChooserModes { CHOOSE_OPEN = 0, CHOOSE_SAVE = 1 };

// Lets the user pick or type a file; returns 27 (Esc), 13 (picked) or 9
// (typed); sets *existing to 1 when a listed file is confirmed in save mode.
char choose_file(const char* mask, int mode, unsigned char* existing);
