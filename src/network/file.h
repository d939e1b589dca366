// The network file (".ret").
#pragma once
#include <string>

// Loads the network file named by chosen_path.
void cmd_load_network(void);
// Saves the network to path.
void network_save(const std::string& path);
