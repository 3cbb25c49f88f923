#include "Platform/Win32/Win32Debug.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Platform/Win32/Win32Utf8.h"

namespace {

// One write call per output, so that lines of different threads stay whole.
void WriteAll(const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void OutputDebugStringA(const char* text) {
  if (text == nullptr || *text == 0) return;
  WriteAll(Win32ShiftJisToUtf8(text));
}

void OutputDebugStringW(LPCWSTR text) {
  if (text == nullptr || *text == 0) return;
  WriteAll(Win32Utf16ToUtf8(text));
}

void RaiseFailFastException(void*, void*, DWORD) {
  // The default action of SIGABRT, whatever handler the program installed.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGABRT);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGABRT);
  _exit(134);  // not reached
}
