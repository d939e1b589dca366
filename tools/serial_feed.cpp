// SPDX-License-Identifier: GPL-3.0-or-later
// A serial converter without a board: opens a pseudo-terminal, prints the
// device to give respiro (RESPIRO_PARPORT=serial:DEVICE), and sends the bytes
// of a sample file on it at a steady rate (100 a second unless told),
// starting again at its end, until it is stopped.
//   build/respiro-serial-feed lab/demo.sim [BYTES_PER_SECOND]
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf(
        "usage: respiro-serial-feed FILE.sim [BYTES_PER_SECOND]\n"
        "Prints a pseudo-terminal for RESPIRO_PARPORT=serial:DEVICE and sends FILE on it\n"
        "(100 bytes a second unless told), again from the start at its end, until stopped.\n");
    return 0;
  }
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "respiro-serial-feed: unknown flag %s; try --help\n", argv[i]);
      return 2;
    }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: respiro-serial-feed FILE.sim [BYTES_PER_SECOND]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long rate = argc == 3 ? std::atol(argv[2]) : 100;
  if (bytes.empty() || rate <= 0 || rate > 100000) {
    std::fprintf(stderr, "respiro-serial-feed: no bytes in %s, or a rate outside 1..100000\n", argv[1]);
    return 2;
  }
  int master = -1, slave = -1;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("respiro-serial-feed: openpty");
    return 1;
  }
  // Raw, so that nothing is echoed or translated; the slave stays open here
  // so that the line lives while respiro opens and closes it.
  struct termios tio;
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::printf("%s\n", name);
  std::fflush(stdout);

  auto period = std::chrono::nanoseconds(1000000000L / rate);
  auto next = std::chrono::steady_clock::now();
  for (size_t i = 0;; i = (i + 1) % bytes.size()) {
    std::this_thread::sleep_until(next);
    next += period;
    // A full line (nobody reading) drops the byte, as a real line would.
    if (write(master, &bytes[i], 1) < 0 && errno != EAGAIN) {
      std::perror("respiro-serial-feed: write");
      return 1;
    }
  }
}
