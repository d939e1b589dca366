// The network core still to come: each does nothing yet.
#include <string>

#include "network/creation.h"
#include "network/file.h"
#include "network/forward.h"
#include "network/storage.h"

Network net;
int16_t network_defined = 0;
uint8_t alloc_failed = 0;

void network_release(void) {}

void draw_network_fields(void) {}

void cmd_load_network(void) {}

void network_save(const std::string&) {}

void cmd_new_network(void) {}

void cmd_parameters(void) {}
