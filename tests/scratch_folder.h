#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand::testing {

// A fresh folder that is the current folder for the lifetime of the object, then removed.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path previous_;
};

// By path, so that a test may name a file in any script, on any system.
std::string ReadFile(const std::filesystem::path& name);
void WriteFile(const std::filesystem::path& name, std::string_view bytes);
// The names in a folder, sorted, hidden ones included.
std::vector<std::string> ListFolder(const std::string& folder);

} // namespace kestrand::testing
