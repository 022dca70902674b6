#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrand {

// The full path of `name` (UTF-8) as the file calls take it: in UTF-16, with the `\\?\`
// prefix (`\\?\UNC\` for a share) that lets it be longer than 260 characters. Device names
// (`NUL`, `CON`, `\\.\pipe\…`) are left as the system spells them. Nothing, with the last
// error set, when the name has no full path.
std::optional<std::wstring> FullPath(const std::string& name);

// The folder that holds `path`, a full path from FullPath.
std::wstring FolderOf(std::wstring_view path);

} // namespace kestrand
