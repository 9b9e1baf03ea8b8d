// A folder of the test's own under the test temporary folder, with a name no other process
// can get (mkdtemp), removed with everything in it at the end of its scope. Tests run side by
// side: whatever one writes goes in here.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace varnok::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "varnok") {
        std::string name = (std::filesystem::path(testing::TempDir()) / (tag + "-XXXXXX")).string();
        if (::mkdtemp(name.data())) path_ = name;
        else ADD_FAILURE() << "cannot create a folder like " << name;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace varnok::test
