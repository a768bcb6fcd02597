#include "host/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "host/shown_text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sehost {
namespace {

constexpr size_t kChunk = size_t{1} << 16;

// Every error names its input escaped: a path may hold a terminal's escape codes.
std::string Named(const std::string& path) {
  return path == "-" ? std::string("standard input") : ShownName(path);
}

std::string TooLong(const std::string& path, size_t limit) {
  const size_t megabyte = size_t{1} << 20;
  const std::string most = limit % megabyte == 0 ? std::to_string(limit / megabyte) + " MB"
                                                 : std::to_string(limit) + " bytes";
  return Named(path) + " is longer than " + most + ", the most an input may have";
}

// Reads with `readChunk` (bytes read into the room given, 0 at the end,
// negative on an error) until the end or until the input is known to exceed
// `limit`: straight into one buffer, of the file's size where it is known and
// doubled when it fills, then once into the answer. Copying each chunk in
// would cost a pass over every byte of a long input.
template <class ReadChunk>
Input ReadAll(const std::string& path, size_t limit, size_t sizeHint, ReadChunk readChunk) {
  Input input;
  size_t capacity = std::min(sizeHint, limit) + kChunk;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  size_t size = 0;
  for (;;) {
    if (capacity - size < kChunk) {
      const size_t grown = std::max(2 * capacity, size + kChunk);
      std::unique_ptr<char[]> larger(new char[grown]);
      if (size > 0) std::memcpy(larger.get(), buffer.get(), size);
      buffer = std::move(larger);
      capacity = grown;
    }
    const long got = readChunk(buffer.get() + size, capacity - size);
    if (got < 0) {
      input.error = "cannot read " + Named(path);
      break;
    }
    if (got == 0) break;
    if (size + static_cast<size_t>(got) > limit) {
      input.error = TooLong(path, limit);
      break;
    }
    size += static_cast<size_t>(got);
  }
  if (input.error.empty()) input.bytes.assign(buffer.get(), size);
  return input;
}

#if defined(_WIN32)

// Why Windows could not open a file, in the words the C library uses
// elsewhere, with the number for a search: without it a symlink loop, a
// missing file and a locked one all read "cannot read".
std::string WindowsReason(DWORD code) {
  const char* words = nullptr;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      words = "No such file or directory";
      break;
    case ERROR_ACCESS_DENIED:
      words = "Permission denied";
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      words = "in use by another program";
      break;
    case ERROR_CANT_RESOLVE_FILENAME:
      words = "Too many levels of symbolic links";
      break;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
      words = "not a name Windows can open";
      break;
    default:
      words = "Windows could not open it";
      break;
  }
  return std::string(words) + ", Windows error " + std::to_string(code);
}

Input ReadHandle(const std::string& path, HANDLE handle, size_t limit) {
  LARGE_INTEGER fileSize{};
  const size_t sizeHint =
      GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &fileSize) &&
              fileSize.QuadPart > 0
          ? static_cast<size_t>(std::min<LONGLONG>(fileSize.QuadPart, static_cast<LONGLONG>(limit)))
          : 0;
  return ReadAll(path, limit, sizeHint, [&](char* buffer, size_t size) -> long {
    DWORD got = 0;
    if (ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr)) return got;
    // The writer of a pipe closing it is its end, not an error.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  });
}

#else

Input ReadDescriptor(const std::string& path, int fd, size_t limit) {
  struct stat status {};
  const size_t sizeHint =
      fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0
          ? static_cast<size_t>(std::min<off_t>(status.st_size, static_cast<off_t>(limit)))
          : 0;
  return ReadAll(path, limit, sizeHint, [&](char* buffer, size_t size) -> long {
    for (;;) {
      const ssize_t got = read(fd, buffer, size);
      if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
  });
}

#endif

}  // namespace

Input ReadInput(const std::string& path, size_t limit) {
#if defined(_WIN32)
  if (path == "-") {
    // Binary, as a file is read: a Ctrl-Z or a carriage return is the text's own.
    return ReadHandle(path, GetStdHandle(STD_INPUT_HANDLE), limit);
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {"", Named(path) + " is a folder, not a file"};
  }
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {"", "cannot read " + Named(path) + " (" + WindowsReason(GetLastError()) + ")"};
  }
  const DWORD type = GetFileType(handle);
  Input input;
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
    input = ReadHandle(path, handle, limit);
  } else {
    input.error = Named(path) + " is not a file or a pipe (a device?)";
  }
  CloseHandle(handle);
  return input;
#else
  if (path == "-") {
    struct stat status {};
    if (fstat(STDIN_FILENO, &status) == 0 && S_ISDIR(status.st_mode)) {
      return {"", "standard input is a folder, not a file"};
    }
    return ReadDescriptor(path, STDIN_FILENO, limit);
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {"", "cannot read " + Named(path) + " (" + std::strerror(errno) + ")"};
  }
  struct stat status {};
  Input input;
  if (fstat(fd, &status) != 0) {
    input.error = "cannot read " + Named(path) + " (" + std::strerror(errno) + ")";
  } else if (S_ISDIR(status.st_mode)) {
    input.error = Named(path) + " is a folder, not a file";
  } else if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    input.error = Named(path) + " is not a file or a pipe (a device?)";
  } else {
    input = ReadDescriptor(path, fd, limit);
  }
  close(fd);
  return input;
#endif
}

}  // namespace sehost
