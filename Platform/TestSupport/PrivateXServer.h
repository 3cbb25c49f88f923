// A private X server in memory for a test program (test programs only): Xvfb on the first
// free display, which it tells back through a pipe (-displayfd), with one 320x240x24
// screen and no TCP listener; with a frame-buffer folder its screen is also a file there
// that a test can read as a screenshot.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace gwtest {

struct PrivateXServer {
  pid_t pid = -1;       // -1: the server did not start
  std::string display;  // ":N"
};

inline PrivateXServer StartPrivateXServer(const std::string& frameBufferDir = std::string()) {
  PrivateXServer out;
  const char* xvfb = "/usr/bin/Xvfb";
  int displayPipe[2];
  if (pipe(displayPipe) != 0) return out;
  const pid_t server = fork();
  if (server < 0) {
    close(displayPipe[0]);
    close(displayPipe[1]);
    return out;
  }
  if (server == 0) {
    close(displayPipe[0]);
    const std::string fd = std::to_string(displayPipe[1]);
    if (frameBufferDir.empty())
      execl(xvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
    else
      execl(xvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-fbdir", frameBufferDir.c_str(),
            "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(displayPipe[1]);
  char number[16] = {};
  ssize_t got = 0;
  for (ssize_t n; got < 15 && (n = read(displayPipe[0], number + got, 15 - static_cast<size_t>(got))) > 0;) {
    got += n;
    if (std::strchr(number, '\n')) break;
  }
  close(displayPipe[0]);
  if (got <= 0) {
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    return out;
  }
  out.pid = server;
  out.display = ":" + std::string(number, std::strcspn(number, "\n"));
  return out;
}

}  // namespace gwtest
