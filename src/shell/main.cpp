// SPDX-License-Identifier: GPL-3.0-or-later
// respiro: the breathing-signal laboratory workstation.
#include "shell/startup.h"

int main(int argc, char** argv) { return respiro_main(argc, argv); }
