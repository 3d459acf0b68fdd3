// The files the tests read from the source tree: the drop files in
// tests/data/dropfiles, made for the project with made-up callers, each
// written the way one kind of board writes it (the README there says which
// quirk each carries), and the game's own screens in assets/.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/os/files.h"
#include "support/temp_dir.h"

namespace quorel::testing {

// A file's bytes; one that is missing or empty fails the test.
inline std::string sourceFile(const std::filesystem::path& path) {
  const std::string bytes = vexlot::testing::TempDir::read(path);
  EXPECT_FALSE(bytes.empty()) << "no file " << path;
  return bytes;
}

inline std::string dropFixture(const std::string& name) {
  return sourceFile(std::filesystem::path(VEXLOT_SOURCE_DIR) / "tests" / "data" / "dropfiles" /
                    name);
}

inline std::vector<std::string> dropFixtureLines(const std::string& name) {
  return splitLines(dropFixture(name));
}

inline std::string assetScreen(const std::string& name) {
  return sourceFile(std::filesystem::path(VEXLOT_SOURCE_DIR) / "assets" / name);
}

}  // namespace quorel::testing
