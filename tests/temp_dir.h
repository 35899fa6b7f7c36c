#pragma once
// One temporary folder for a test, removed with it. A folder that cannot be
// made fails the test at once instead of leaving an empty path behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

namespace test_util {

struct TempDir {
    std::string path;
    explicit TempDir(const char* tag = "squad") {
        std::string tmpl = std::string("/tmp/") + tag + "-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (char* p = ::mkdtemp(buf.data())) path = p;
        else ADD_FAILURE() << "cannot make a temporary folder from " << tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (path.empty()) return;
        // A test may have made it read-only.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes a file below the folder, creating its parents.
    void Write(const std::string& rel, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(path) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    void WriteJson(const std::string& rel, const nlohmann::json& j) const { Write(rel, j.dump(2)); }
};

} // namespace test_util
