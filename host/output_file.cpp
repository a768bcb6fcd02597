/*
 * Writes the bytes to a ".part" file beside the target, then renames it over the target.
 */
#include "host/output_file.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace sehost {
namespace {

bool Replace(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::string part = path + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return "cannot write " + path;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here; it also has to precede the
  // rename.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || !Replace(part, path)) {
    std::remove(part.c_str());
    return "cannot write " + path;
  }
  return "";
}

}  // namespace sehost
