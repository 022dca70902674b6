#pragma once

#include <string>

namespace kestrand {

// Whether the system can take `name` as a path at all: a NUL byte would end it early and make
// it name another file.
bool IsPathName(const std::string& name);

// Whether `name` denotes an existing entry that is not a folder.
bool FileExists(const std::string& name);

// Whether both names exist and denote the same file, through symlinks and hard links alike.
bool SameExistingFile(const std::string& first, const std::string& second);

} // namespace kestrand
