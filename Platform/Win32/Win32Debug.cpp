#include "Platform/Win32/Win32Debug.h"

#include <iconv.h>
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

// Each thread keeps its own converter (a converter must not be shared between
// threads); it is closed when the thread ends.
struct Converter {
  Converter() : handle(iconv_open("UTF-8", "CP932")) {}
  ~Converter() {
    if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t handle;
};

// Code page 932 to UTF-8; a byte that is no character becomes '?'.
std::string ShiftJisToUtf8(const char* text) {
  thread_local Converter threadConverter;
  const iconv_t converter = threadConverter.handle;
  std::string out;
  size_t left = std::strlen(text);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    out.assign(text, left);
    return out;
  }
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  char chunk[256];
  while (left > 0) {
    char* dst = chunk;
    size_t room = sizeof chunk;
    const size_t result = iconv(converter, &in, &left, &dst, &room);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';  // an invalid or cut character: skip one byte
      ++in;
      --left;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

void OutputDebugStringA(const char* text) {
  if (text == nullptr || *text == 0) return;
  WriteAll(ShiftJisToUtf8(text));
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
