// SPDX-License-Identifier: GPL-3.0-or-later
// The network file (".ret").
#pragma once
#include <string>

// Loads the network file named by chosen_path and says so ("Incarcat din
// ..."); a file that cannot be opened, does not describe a usable network or
// is too large for the memory leaves the network in memory alone and is
// refused with its reason. True when the network was loaded.
bool cmd_load_network(void);
// Saves the network to path (a new file beside it, flushed to disk and
// renamed over it); the old file stays as it was when anything fails, which
// is refused with its reason. True when the file was written.
bool network_save(const std::string& path);
