// The network file (".ret").
#pragma once
#include <string>

// Loads the network file named by chosen_path; a file that cannot be opened
// or does not describe a usable network leaves the network in memory alone.
void cmd_load_network(void);
// Saves the network to path (a new file beside it, flushed to disk and
// renamed over it); the old file stays as it was when anything fails.
void network_save(const std::string& path);
