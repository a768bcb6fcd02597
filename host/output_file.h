// Files the tools write: whole or not at all. The bytes go to a file beside
// the one named, which takes its place only once every byte is written, so an
// error or a stop half way leaves the named file as it was.
#pragma once

#include <string>
#include <string_view>

namespace sehost {

// Empty when written, else why not ("cannot write mapped.mid").
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace sehost
