// The network commands still to come: each does nothing yet.
#include <string>

#include "network/creation.h"
#include "network/file.h"

void cmd_load_network(void) {}

void network_save(const std::string&) {}

void cmd_new_network(void) {}

void cmd_parameters(void) {}
