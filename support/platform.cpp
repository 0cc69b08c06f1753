#include "support/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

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

const char* platform_error_text(int error) {
  if (error == PLATFORM_NOT_REGULAR_FILE) return "not a regular file";
  if (error == PLATFORM_PROTECTED_LINK)
    return "a link in a sticky folder that everyone may write to, owned by neither this user nor the folder's owner, "
           "is not followed";
  return std::strerror(error);
}

static int regular_file_error(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return PLATFORM_NOT_REGULAR_FILE;
  return 0;
}

static platform_file_id identity_of(const struct stat& st) {
  return platform_file_id{static_cast<u64>(st.st_dev), static_cast<u64>(st.st_ino)};
}

int platform_check_regular_file(const char* path) {
  if (!path) return EINVAL;
  struct stat st;
  if (stat(path, &st) != 0) return errno;
  return regular_file_error(st);
}

std::FILE* platform_open_regular_file(const char* path, int* error) {
  int ignored = 0;
  if (!error) error = &ignored;
  if (!path) {
    *error = EINVAL;
    return nullptr;
  }
  // O_NONBLOCK makes the open of a FIFO return at once instead of waiting
  // for a writer; what was opened is then checked before anything is read.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  struct stat st;
  int problem = fstat(fd, &st) != 0 ? errno : regular_file_error(st);
  if (problem == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) problem = errno;
  std::FILE* file = problem == 0 ? fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (problem == 0) problem = errno;
    close(fd);
    *error = problem;
    return nullptr;
  }
  *error = 0;
  platform_note_read(path, identity_of(st));
  return file;
}

namespace {

// The log of the run on this thread, or null.
thread_local platform_file_log* current_file_log = nullptr;

}  // namespace

platform_file_log* platform_install_file_log(platform_file_log* log) {
  platform_file_log* previous = current_file_log;
  current_file_log = log;
  return previous;
}

void platform_note_written(const platform_output_stamp& stamp) {
  platform_file_log* log = current_file_log;
  if (!log) return;
  try {
    log->written.insert(stamp);
  } catch (const std::bad_alloc&) {
    // Without memory the run ends soon; a failed run then leaves this file.
  }
}

void platform_note_read(const char* path, const platform_file_id& id) {
  platform_file_log* log = current_file_log;
  if (!log || !path) return;
  try {
    if (!log->ids.insert(id).second) return;
    log->files.push_back(platform_read_file{id, path});
  } catch (const std::bad_alloc&) {
    // Without memory the run ends soon; the file is then only not noted.
  }
}

bool platform_file_identity(const char* path, platform_file_id* out) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return false;
  if (out) *out = identity_of(st);
  return true;
}

static platform_output_stamp stamp_of(const struct stat& st) {
  return platform_output_stamp{identity_of(st), static_cast<i64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool platform_output_stamp_of(const char* path, platform_output_stamp* out) {
  struct stat st;
  if (!path || lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (out) *out = stamp_of(st);
  return true;
}

namespace {

// The descriptors the process was started with, in ascending order, once
// noted.
bool caller_descriptors_noted = false;
std::vector<int> caller_descriptors;

// The folder that holds the entry at `path` ("." for a bare name).
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a link is one of procfs's links to an open file (the entries of
// /proc/<pid>/fd): what it leads to is the open file, not the text it reads.
bool is_descriptor_link(const std::string& link) {
  struct statfs fs {};
  return statfs(folder_of(link).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The descriptor number of a link of this process's own descriptor table
// ("/proc/self/fd/3": 3), or -1 for any other link.
int own_descriptor_of(const std::string& link) {
  const size_t slash = link.find_last_of('/');
  if (slash == std::string::npos || slash + 1 >= link.size()) return -1;
  const std::string number = link.substr(slash + 1);
  if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
  const std::string folder = slash == 0 ? "/" : link.substr(0, slash);
  platform_file_id here{}, own{}, thread_own{};
  if (!platform_file_identity(folder.c_str(), &here)) return -1;
  const bool self = (platform_file_identity("/proc/self/fd", &own) && own == here) ||
                    (platform_file_identity("/proc/thread-self/fd", &thread_own) && thread_own == here);
  return self ? std::atoi(number.c_str()) : -1;
}

// Links followed before a chain is taken for a loop, as the system does.
constexpr int kMaxLinkHops = 40;

// Whether the system would follow the link `link` (lstat'ed as `st`) when it
// protects links: always, unless the folder holding it is sticky and
// everyone may write to it (where anyone can plant a link for another
// user to follow); there only when the user or the folder's owner owns it.
bool link_may_be_followed(const std::string& link, const struct stat& st) {
  struct stat folder;
  if (stat(folder_of(link).c_str(), &folder) != 0) return true;  // the write then fails on its own
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || st.st_uid == geteuid() || st.st_uid == folder.st_uid;
}

}  // namespace

static void note_caller_descriptors() {
  std::vector<int> found;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return;  // nothing to compare with: every descriptor counts
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) found.push_back(fd);
  }
  closedir(folder);
  std::sort(found.begin(), found.end());
  caller_descriptors = std::move(found);
  caller_descriptors_noted = true;
}

void platform_note_caller_descriptors() {
  try {
    note_caller_descriptors();
  } catch (const std::bad_alloc&) {
    // Not noted: every descriptor counts as the caller's.
  }
}

static platform_output_place output_place_of(const char* path) {
  platform_output_place place;
  std::string current = path ? path : "";
  for (int hops = 0;; ++hops) {
    struct stat st;
    // Nothing there (or a path that cannot be looked at, which making the
    // temporary file then reports) is written beside and renamed.
    if (lstat(current.c_str(), &st) != 0) {
      // A descriptor of this process that is not open names no file at all.
      if (errno == ENOENT && own_descriptor_of(current) >= 0) {
        place.way = PLATFORM_OUTPUT_REFUSED;
        place.error = EBADF;
        return place;
      }
      break;
    }
    if (S_ISREG(st.st_mode)) break;
    if (S_ISDIR(st.st_mode)) {
      place.way = PLATFORM_OUTPUT_DIRECTORY;
      return place;
    }
    if (!S_ISLNK(st.st_mode)) {
      place.way = PLATFORM_OUTPUT_WRITTEN_THROUGH;  // a device, a FIFO, a socket
      return place;
    }
    if (is_descriptor_link(current)) {
      place.way = stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? PLATFORM_OUTPUT_DIRECTORY
                                                                           : PLATFORM_OUTPUT_WRITTEN_THROUGH;
      const int fd = own_descriptor_of(current);
      if (fd >= 0 && caller_descriptors_noted &&
          !std::binary_search(caller_descriptors.begin(), caller_descriptors.end(), fd)) {
        place.way = PLATFORM_OUTPUT_REFUSED;
        place.error = EBADF;
      }
      return place;
    }
    if (hops == kMaxLinkHops || !link_may_be_followed(current, st)) {
      place.way = PLATFORM_OUTPUT_REFUSED;
      place.error = hops == kMaxLinkHops ? ELOOP : PLATFORM_PROTECTED_LINK;
      return place;
    }
    std::string next(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    const ssize_t n = readlink(current.c_str(), next.data(), next.size());
    if (n < 0 || static_cast<size_t>(n) >= next.size()) break;  // changed meanwhile: the temporary reports it
    next.resize(static_cast<size_t>(n));
    // A relative link is read from the folder that holds it.
    const size_t slash = current.find_last_of('/');
    if (!next.empty() && next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    current = std::move(next);
  }
  place.way = PLATFORM_OUTPUT_RENAMED;
  place.target = std::move(current);
  return place;
}

platform_output_place platform_output_place_of(const char* path) {
  try {
    return output_place_of(path);
  } catch (const std::bad_alloc&) {
    platform_output_place refused;
    refused.way = PLATFORM_OUTPUT_REFUSED;
    refused.error = ENOMEM;
    return refused;
  }
}

namespace {

// The signals on which a run removes its temporary files.
constexpr int kInterruptSignals[] = {SIGINT, SIGHUP, SIGTERM};

// Holds the interrupt signals back while it lives; one that comes meanwhile
// is taken when it ends.
struct interrupts_held {
  sigset_t previous;
  interrupts_held() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kInterruptSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &previous);
  }
  ~interrupts_held() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

}  // namespace

std::FILE* platform_create_temporary_beside(const char* path, std::string* temporary, int* error,
                                           platform_interrupt_entry* entry) {
  // "dir/name" -> "dir/.name.XXXXXX": hidden, and in the same directory
  // (so on the same file system) as the output, so the rename is atomic.
  std::string name = path ? path : "";
  size_t slash = name.find_last_of('/');
  size_t leaf = slash == std::string::npos ? 0 : slash + 1;
  // The temporary's name keeps within the system's limit on a name: a
  // long output name gives it only its first bytes.
  constexpr size_t kAdded = 8;  // "." before, ".XXXXXX" after
  const size_t kept = std::min(name.size() - leaf, static_cast<size_t>(NAME_MAX) - kAdded);
  std::string pattern = name.substr(0, leaf) + "." + name.substr(leaf, kept) + ".XXXXXX";
  // The file is entered before an interrupt can find it unentered.
  const interrupts_held held;
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  platform_remove_if_interrupted(entry, pattern.c_str());
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    *error = errno;
    close(fd);
    unlink(pattern.c_str());
    platform_keep_if_interrupted(entry);
    return nullptr;
  }
  *temporary = pattern;
  *error = 0;
  return file;
}

static mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

int platform_publish_temporary(std::FILE* stream, const char* temporary, const char* path, bool executable) {
  int error = 0;
  errno = 0;
  if (std::fflush(stream) != 0 || std::ferror(stream)) error = errno ? errno : EIO;
  mode_t mode = (executable ? 0777 : 0666) & ~current_umask();
  if (error == 0 && fchmod(fileno(stream), mode) != 0) error = errno;
  struct stat st;  // after the last write: what the output's stamp holds
  if (error == 0 && fstat(fileno(stream), &st) != 0) error = errno;
  if (std::fclose(stream) != 0 && error == 0) error = errno ? errno : EIO;
  if (error == 0 && std::rename(temporary, path) != 0) error = errno;
  if (error == 0) platform_note_written(stamp_of(st));
  return error;
}

std::FILE* platform_open_through(const char* path, bool executable, std::FILE* gathered, int* error) {
  const mode_t created = executable ? 0777 : 0666;  // less the umask, for a file that is not there yet
  // Not cut on opening: the output's own gathered bytes may be what the
  // path names, and they are looked at first.
  const int fd = path ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, created) : -1;
  if (fd < 0) {
    *error = path ? errno : EINVAL;
    return nullptr;
  }
  struct stat st, own;
  int problem = fstat(fd, &st) != 0 ? errno : 0;
  if (problem == 0 && gathered && fstat(fileno(gathered), &own) == 0 && own.st_dev == st.st_dev &&
      own.st_ino == st.st_ino)
    problem = EBADF;  // no file the caller gave: one this run opened itself
  if (problem == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) problem = errno;
  // An image reached through a descriptor runs like one renamed into
  // place; the bytes are the product, so a file whose mode the user cannot
  // change keeps it.
  if (problem == 0 && executable && S_ISREG(st.st_mode))
    (void)fchmod(fd, (st.st_mode & 07777) | (0111 & ~current_umask()));
  std::FILE* file = problem == 0 ? fdopen(fd, "wb") : nullptr;
  if (!file) {
    *error = problem ? problem : errno;
    close(fd);
    return nullptr;
  }
  *error = 0;
  return file;
}

void platform_remove_output(const char* path, const platform_output_stamp& expected) {
  platform_output_stamp found{};
  if (platform_output_stamp_of(path, &found) && found == expected) unlink(path);
}

void platform_ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

namespace {

// The newest entry of the files to remove on an interrupt. Every change is
// one pointer store that the handler sees whole: an entry is linked in
// complete and taken off the handler's chain before it is released.
platform_interrupt_entry* volatile newest_interrupt_entry = nullptr;

extern "C" void remove_entered_files(int signal_number) {
  for (platform_interrupt_entry* entry = newest_interrupt_entry; entry; entry = entry->older)
    if (entry->path) unlink(entry->path);
  // The handler was reset to the default action when it was entered, and
  // the signal stays blocked until it returns: raised again, it ends the
  // process then, as it would have without the handler.
  raise(signal_number);
}

}  // namespace

void platform_remove_if_interrupted(platform_interrupt_entry* entry, const char* path) {
  if (!entry || !path) return;
  platform_keep_if_interrupted(entry);
  const size_t length = std::strlen(path);
  entry->path = static_cast<char*>(std::malloc(length + 1));
  if (!entry->path) return;
  std::memcpy(entry->path, path, length + 1);
  entry->older = newest_interrupt_entry;
  entry->newer = nullptr;
  if (entry->older) entry->older->newer = entry;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  newest_interrupt_entry = entry;
}

void platform_keep_if_interrupted(platform_interrupt_entry* entry) {
  if (!entry || !entry->path) return;
  // Off the chain the handler walks (newest, then older links) first.
  if (entry->newer) entry->newer->older = entry->older;
  else newest_interrupt_entry = entry->older;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (entry->older) entry->older->newer = entry->newer;
  std::free(entry->path);
  *entry = platform_interrupt_entry{};
}

void platform_remove_temporaries_on_interrupt() {
  for (int signal_number : kInterruptSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_entered_files;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

// Blocks below this size come from the heap rather than from mmap of their
// own: the largest per-function tables of a big function stay under it, so
// they reuse freed heap pages instead of faulting in fresh ones each time.
constexpr int kHeapBlockLimitBytes = 32 * 1024 * 1024;
// Freed memory at the top of the heap goes back to the system only past this
// much; below it the next function's tables take the same pages again.
constexpr int kHeapTrimBytes = 256 * 1024 * 1024;

void platform_tune_allocator() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimitBytes);
  mallopt(M_TRIM_THRESHOLD, kHeapTrimBytes);
#endif
}

}  // namespace korvex
