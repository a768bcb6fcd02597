// What the tools read: a file whole, up to the limit; never a folder or a device.
#include "host/input_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
