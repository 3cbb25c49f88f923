// gw_live_broker [PORT]: the local online service's session broker on 127.0.0.1 for the
// game instances of this machine (GLOAMWARD_LIVE_BROKER=127.0.0.1:PORT in their
// environment). Port 0 or none: any free port. Prints the port once it listens; ends on
// SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Platform/Live/XLiveSession.h"

namespace {

void OnSignal(int) { XLiveBrokerStop(); }

void OnListening(std::uint16_t port) {
  std::printf("gw_live_broker: serving on 127.0.0.1:%u\n", static_cast<unsigned>(port));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  long port = 0;
  char* end = nullptr;
  if (argc > 2 || (argc == 2 && ((port = std::strtol(argv[1], &end, 10)) < 0 || port > 65535 || *end != 0))) {
    std::fprintf(stderr, "usage: gw_live_broker [PORT]\n");
    return 2;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!XLiveBrokerServe(static_cast<std::uint16_t>(port), nullptr, &OnListening)) {
    std::fprintf(stderr, "gw_live_broker: cannot serve on 127.0.0.1:%ld\n", port);
    return 1;
  }
  std::printf("gw_live_broker: stopped\n");
  return 0;
}
