#include "support/platform.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvex {

bool platform_executable_path(char* buffer, u64 capacity) {
  if (!buffer || capacity < 2) return false;
  ssize_t n = readlink("/proc/self/exe", buffer, capacity - 1);
  if (n <= 0 || static_cast<u64>(n) >= capacity - 1) {
    buffer[0] = '\0';
    return false;
  }
  buffer[n] = '\0';
  return true;
}

bool platform_executable_directory(char* buffer, u64 capacity) {
  if (!platform_executable_path(buffer, capacity)) return false;
  char* slash = std::strrchr(buffer, '/');
  if (!slash) return false;
  if (slash == buffer)
    slash[1] = '\0';  // executable in the root directory
  else
    *slash = '\0';
  return true;
}

int platform_make_directory(const char* path) {
  if (!path || !*path) return EINVAL;
  if (mkdir(path, 0777) == 0 || errno == EEXIST) return 0;
  return errno;
}

int platform_check_regular_file(const char* path) {
  if (!path) return EINVAL;
  struct stat st;
  if (stat(path, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return 0;
}

void platform_tune_allocator() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

}  // namespace korvex
