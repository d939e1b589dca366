// SPDX-License-Identifier: GPL-3.0-or-later
// The network file (".ret"): header of dimensions, learning parameters and
// step count, then every weight and bias with its previous value, all
// little-endian. Loading checks the file before the network in memory is
// given up; saving writes a new file beside the old one and renames it
// over it, so the old one survives a failed write.
#include "network/file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "network/storage.h"
#include "platform/heap.h"
#include "platform/safe_file.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

constexpr long HEADER_BYTES = 28;
constexpr int16_t OUTPUTS_MIN = 11;

// ---- Little-endian encoding ------------------------------------------------

// Appends the low bytes of value, low byte first.
void put_bytes(std::string& out, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_double(std::string& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put_bytes(out, bits, 8);
}

// The count bytes at p as an unsigned number, low byte first.
uint64_t get_bytes(const unsigned char* p, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

double get_double(const unsigned char* p) {
  uint64_t bits = get_bytes(p, 8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// ---- The layout ------------------------------------------------------------

// The header fields as the file holds them.
struct FileHeader {
  int16_t n_inputs, n_hidden1, n_hidden2, n_outputs;
  double alpha, eta;
  int32_t steps_done;
};

// Decodes the 28 header bytes.
FileHeader decode_header(const unsigned char* p) {
  FileHeader h;
  h.n_inputs = static_cast<int16_t>(get_bytes(p, 2));
  h.n_hidden1 = static_cast<int16_t>(get_bytes(p + 2, 2));
  h.n_hidden2 = static_cast<int16_t>(get_bytes(p + 4, 2));
  h.n_outputs = static_cast<int16_t>(get_bytes(p + 6, 2));
  h.alpha = get_double(p + 8);
  h.eta = get_double(p + 16);
  h.steps_done = static_cast<int32_t>(get_bytes(p + 24, 4));
  return h;
}

// The file size the dimensions call for: 28 + 16 x (weights and biases).
long long expected_size(const FileHeader& h) {
  long long i = h.n_inputs, h1 = h.n_hidden1, h2 = h.n_hidden2, o = h.n_outputs;
  return HEADER_BYTES + 16 * (i * h1 + h1 + h1 * h2 + h2 + h2 * o + o);
}

// True for a dimension one block can hold.
bool dimension_ok(int16_t d) { return d >= 1 && d <= NETWORK_DIMENSION_MAX; }

// True when the header describes a network this program can use.
bool header_plausible(const FileHeader& h) {
  return dimension_ok(h.n_inputs) && dimension_ok(h.n_hidden1) && dimension_ok(h.n_hidden2) &&
         dimension_ok(h.n_outputs) && h.n_outputs >= OUTPUTS_MIN && std::isfinite(h.alpha) &&
         std::isfinite(h.eta);
}

// The blocks of one array: each matrix row, or the vector, as (block, length).
template <typename Visit>
void for_each_block(const NetworkArray& a, Visit visit) {
  if (a.rows) {
    for (int16_t i = 0; i < net.*a.rows; ++i) visit((net.*a.matrix)[i], net.*a.cols);
  } else {
    visit(net.*a.vector, net.*a.cols);
  }
}

// The stored arrays in file order: each weight and bias array, in table
// order, followed by its previous values.
template <typename Visit>
void for_each_stored_block(Visit visit) {
  for (int i = 0; i < NETWORK_ARRAY_COUNT; ++i) {
    const int previous = network_previous_index(i);
    if (previous < 0) continue;
    for_each_block(NETWORK_ARRAYS[i], visit);
    for_each_block(NETWORK_ARRAYS[previous], visit);
  }
}

// The whole file image of the network in memory.
std::string encode_network(void) {
  std::string out;
  out.reserve(static_cast<size_t>(
      expected_size(FileHeader{net.n_inputs, net.n_hidden1, net.n_hidden2, net.n_outputs, 0, 0, 0})));
  put_bytes(out, static_cast<uint16_t>(net.n_inputs), 2);
  put_bytes(out, static_cast<uint16_t>(net.n_hidden1), 2);
  put_bytes(out, static_cast<uint16_t>(net.n_hidden2), 2);
  put_bytes(out, static_cast<uint16_t>(net.n_outputs), 2);
  put_double(out, net.alpha);
  put_double(out, net.eta);
  put_bytes(out, static_cast<uint32_t>(net.steps_done), 4);
  for_each_stored_block([&out](const double* block, int16_t n) {
    for (int16_t k = 0; k < n; ++k) put_double(out, block[k]);
  });
  return out;
}

// Reads the arrays of the freshly allocated network from f; false on a short read.
bool network_read_body(std::FILE* f) {
  bool ok = true;
  std::string row;
  for_each_stored_block([&](double* block, int16_t n) {
    if (!ok) return;
    row.resize(static_cast<size_t>(n) * 8);
    if (std::fread(row.data(), 1, row.size(), f) != row.size()) {
      ok = false;
      return;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(row.data());
    for (int16_t k = 0; k < n; ++k) block[k] = get_double(p + 8 * k);
  });
  return ok;
}

// The byte count of an open file, or -1.
long long file_size(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
  return size;
}

const char NotANetwork[] = "nu este o retea";  // the reason for a file of another shape

// Beeps and says that the file cannot be used, and why; the event log keeps
// the file and the long reason.
void file_refused(const std::string& path, const char* reason, const char* long_reason) {
  log_refusal(path.c_str(), long_reason);
  refuse(MSG_CANNOT_OPEN, reason);
}

// The same for a failure the system reported (errno).
void file_refused(const std::string& path, int error) {
  file_refused(path, error_reason(error), std::strerror(error));
}

// Opens the file and reads its header into *h; null unless the header
// describes a usable network and the size is exactly what it calls for
// (refused, with the reason, when not).
std::FILE* network_read_header(const std::string& path, FileHeader* h) {
  remove_stale_files(path);  // the temporary copies a killed run left
  std::FILE* f = open_regular_file(path);
  if (!f) {
    file_refused(path, errno);
    return nullptr;
  }
  unsigned char header[HEADER_BYTES];
  long long size = file_size(f);
  if (size < HEADER_BYTES || std::fread(header, 1, HEADER_BYTES, f) != HEADER_BYTES) {
    std::fclose(f);
    file_refused(path, NotANetwork, "shorter than a network header");
    return nullptr;
  }
  *h = decode_header(header);
  if (!header_plausible(*h) || size != expected_size(*h)) {
    std::fclose(f);
    file_refused(path, NotANetwork, "header or size not those of a network");
    return nullptr;
  }
  return f;
}

// True when a network of the header's dimensions passes the memory check
// once the network in memory is released.
bool fits_after_release(const FileHeader& h) {
  uint32_t free_after = static_cast<uint32_t>(farcoreleft()) + network_bytes_held();
  Network kept = net;
  net.n_inputs = h.n_inputs;
  net.n_hidden1 = h.n_hidden1;
  net.n_hidden2 = h.n_hidden2;
  net.n_outputs = h.n_outputs;
  uint32_t need = network_memory_need();
  net = kept;
  return free_after >= need;
}

}  // namespace

bool network_save(const std::string& path) {
  if (network_defined != 1) {
    refuse(MSG_NO_NETWORK);
    return false;
  }
  std::string image = encode_network();
  int error = replace_file(path, image.data(), image.size(), true);
  if (error != 0) {
    file_refused(path, error);
    return false;
  }
  return true;
}

bool cmd_load_network(void) {
  FileHeader h;
  std::FILE* f = network_read_header(app_state.chosen_path, &h);
  if (!f) return false;
  // Judged before the old arrays go: a network too large keeps the one in memory.
  if (!fits_after_release(h)) {
    std::fclose(f);
    refuse(MSG_NO_MEMORY);
    return false;
  }
  network_replace(h.n_inputs, h.n_hidden1, h.n_hidden2, h.n_outputs, h.alpha, h.eta);
  net.steps_done = h.steps_done;
  if (!network_reserve()) {
    std::fclose(f);
    clear_network_fields();  // the old network is gone: the panel shows none
    return false;
  }
  bool complete = network_read_body(f);
  std::fclose(f);
  if (!complete) {
    // The file changed under us after it was checked.
    network_release();
    network_defined = 0;
    clear_network_fields();
    file_refused(app_state.chosen_path, NotANetwork, "shorter than its header said when read");
    return false;
  }
  draw_network_fields();
  show_free_memory();
  say_done("Incarcat din", app_state.chosen_path);
  return true;
}
