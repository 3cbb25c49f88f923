/* Preloaded into the program by the saves check (LD_PRELOAD): the system holds a file's
 * sync, as a stalled volume holds a write. While the file named by GW_HOLD_ARM exists, a
 * sync (fsync, fdatasync) of a file whose path holds GW_HOLD_MATCH waits GW_HOLD_SECONDS
 * before it is done; "hold <time>" and "end <time>" lines go to the file GW_HOLD_MARK. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void note(const char* what) {
  const char* path = getenv("GW_HOLD_MARK");
  if (!path || !*path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  fprintf(f, "%s %lld.%09ld\n", what, (long long)now.tv_sec, now.tv_nsec);
  fclose(f);
}

static void hold_if_asked(int fd) {
  const char* match = getenv("GW_HOLD_MATCH");
  const char* arm = getenv("GW_HOLD_ARM");
  const char* seconds = getenv("GW_HOLD_SECONDS");
  if (!match || !*match || !arm || !*arm || !seconds || access(arm, F_OK) != 0) return;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = 0;
  if (!strstr(path, match)) return;
  const double s = atof(seconds);
  if (s <= 0) return;
  note("hold");
  struct timespec left = {(time_t)s, (long)((s - (double)(time_t)s) * 1e9)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  note("end");
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  hold_if_asked(fd);
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  hold_if_asked(fd);
  return real(fd);
}
