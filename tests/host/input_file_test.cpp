// What the tools read: a file whole, up to the limit; never a folder or a device.
#include "host/input_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/shown_text.h"

namespace {

std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(InputFile, AFileIsReadWholeUpToTheLimitAndRefusedBeyondIt) {
  const std::string bytes = std::string("open\r\n\x1A\0process 64\n", 19) + std::string(45, '#');
  const std::string path = WriteFile("sehost_input_test.txt", bytes).string();
  const sehost::Input atLimit = sehost::ReadInput(path, bytes.size());
  EXPECT_EQ(atLimit.error, "");
  EXPECT_EQ(atLimit.bytes, bytes);  // carriage returns, Ctrl-Z and NUL as they are
  const sehost::Input beyond = sehost::ReadInput(path, bytes.size() - 1);
  EXPECT_EQ(beyond.error, path + " is longer than 63 bytes, the most an input may have");
  EXPECT_EQ(beyond.bytes, "");
  std::filesystem::remove(path);
}

TEST(InputFile, WhatIsNoFileIsRefusedByName) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(sehost::ReadInput(folder).error, folder + " is a folder, not a file");
  EXPECT_EQ(sehost::ReadInput("/dev/zero").error, "/dev/zero is not a file or a pipe (a device?)");
  const std::string missing = folder + "/no such scenario";
  EXPECT_EQ(sehost::ReadInput(missing).error.rfind("cannot read " + missing, 0), 0u);
}

// A path is bytes from outside: every error shows it escaped, so that a name
// holding a terminal's escape codes cannot set its title or clear it.
TEST(InputFile, ErrorsShowTheNameEscaped) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  const std::string hostile = "\x1B]0;PWNED\x07\x1B[2J";
  const std::string shown = "\\x1B]0;PWNED\\x07\\x1B[2J";
  const std::string missing = folder + "/" + hostile + ".txt";
  const std::string error = sehost::ReadInput(missing).error;
  EXPECT_EQ(error.rfind("cannot read " + folder + "/" + shown + ".txt (", 0), 0u) << error;
#if !defined(_WIN32)  // Windows refuses control characters in a file's name
  const std::string path = WriteFile(hostile + ".txt", "open\n").string();
  EXPECT_EQ(sehost::ReadInput(path, 2).error,
            folder + "/" + shown + ".txt is longer than 2 bytes, the most an input may have");
  std::filesystem::remove(path);
#endif
}

// A file that cannot be opened says why: here two links that name each other
// (under wine, where the test cannot make links, unreadable_reason.cmake
// holds the same of sehost.exe).
TEST(InputFile, AnInputThatCannotBeOpenedKeepsItsReason) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path first = folder / "sehost_loop_a", second = folder / "sehost_loop_b";
  std::filesystem::remove(first);
  std::filesystem::remove(second);
  std::error_code failed;
  std::filesystem::create_symlink(second, first, failed);
  std::filesystem::create_symlink(first, second, failed);
  if (failed) GTEST_SKIP() << "no symbolic links here: " << failed.message();
  const std::string error = sehost::ReadInput(first.string()).error;
  EXPECT_EQ(error.rfind("cannot read " + first.string() + " (", 0), 0u) << error;
  EXPECT_NE(error.find("symbolic links"), std::string::npos) << error;
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

}  // namespace
