/*
 * Gives a test a folder of its own as the current directory, with helpers to read, write and list
 * files there by relative name. The current directory belongs to the whole process, so scratch
 * folders must not be used from several threads at once.
 */
#include "scratch_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kestrand::testing {

namespace fs = std::filesystem;

// A name of its own, found as mkdtemp finds one, which Windows lacks.
TScratchFolder::TScratchFolder() : previous_(fs::current_path()) {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("kestrand-test-" + std::to_string(random()));
        // False means the name is taken, so another is tried; other errors throw.
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
        }
    }
    if (path_.empty()) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    fs::permissions(path_, fs::perms::owner_all);
    fs::current_path(path_);
}

TScratchFolder::~TScratchFolder() {
    std::error_code ignored;
    // Steps out before deleting, as Windows will not remove a current directory. Errors are
    // dropped because a destructor must not throw.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + name.string());
    }
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const fs::path& name, std::string_view bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors still hidden by buffering; a failed open ends up here too.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + name.string());
    }
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator's order is unspecified, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kestrand::testing
