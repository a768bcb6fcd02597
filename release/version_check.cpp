// version_check FILE VERSION
//
// Reads FILE's version resource through the Windows API, as Explorer does for
// a file's properties, and checks it against VERSION ("1.2.3" for a tagged
// release, "1.2.3-dev+g<commit>" for any other build): the fixed file and
// product versions (the release number), the pre-release flag (set for any
// build but the tagged release), the version texts (the whole version), the
// company, the licence's copyright and the original file name. Prints what it found; exit status 0
// when all of it matches, 1 when not, 2 when the file has no readable version
// resource.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "version/se_version.h"

namespace {

// The text of a StringFileInfo value in the US English, Unicode table.
std::string StringValue(const std::vector<char>& block, const char* name) {
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
      length == 0) {
    return "";
  }
  return std::string(text);
}

std::string Dotted(DWORD high, DWORD low) {
  char text[64];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(high)),
                static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
                static_cast<unsigned long>(LOWORD(low)));
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Expect(const char* what, const std::string& found, const std::string& expected) {
  const bool same = found == expected;
  std::printf("%-18s %-40s %s\n", what, ("\"" + found + "\"").c_str(),
              same ? "ok" : ("expected \"" + expected + "\"").c_str());
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: version_check FILE VERSION\n");
    return 2;
  }
  const std::string file = argv[1];
  const std::string version = argv[2];

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfoA(file.c_str(), 0, size, block.data())) {
    std::fprintf(stderr, "version_check: %s has no version resource (error %lu)\n", file.c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength) ||
      fixedLength < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD) {
    std::fprintf(stderr, "version_check: %s has no fixed file information\n", file.c_str());
    return 2;
  }

  const std::string number = version.substr(0, version.find('-'));
  const std::string fourPart = number + ".0";
  const bool prerelease = number != version;
  bool fine = true;
  fine &= Expect("file version", Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), fourPart);
  fine &= Expect("product version", Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
                 fourPart);
  const bool flagged = (fixed->dwFileFlags & fixed->dwFileFlagsMask & VS_FF_PRERELEASE) != 0;
  fine &= Expect("pre-release flag", flagged ? "set" : "clear", prerelease ? "set" : "clear");
  fine &= Expect("FileVersion", StringValue(block, "FileVersion"), version);
  fine &= Expect("ProductVersion", StringValue(block, "ProductVersion"), version);
  fine &= Expect("CompanyName", StringValue(block, "CompanyName"), "velquor");
  fine &= Expect("LegalCopyright", StringValue(block, "LegalCopyright"), SE_COPYRIGHT);
  fine &= Expect("OriginalFilename", StringValue(block, "OriginalFilename"), BaseName(file));
  const std::string description = StringValue(block, "FileDescription");
  std::printf("%-18s \"%s\" %s\n", "FileDescription", description.c_str(),
              description.empty() ? "missing" : "ok");
  fine &= !description.empty();
  return fine ? 0 : 1;
}
