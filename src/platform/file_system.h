// Files and folders by GBK path. Paths are GBK inside the program and UTF-8 on
// disk; every function here converts at the boundary.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace htonal {

struct FileAttributes {
  bool exists = false;
  bool isFolder = false;
  bool readOnly = false;  // the owner may not write it
};

// The on-disk (UTF-8) form of a GBK path.
std::string DiskPath(std::string_view gbkPath);
// The GBK form of an on-disk (UTF-8) path.
std::string ProgramPath(std::string_view diskPath);

// A path that enters from outside (command line, drop) made absolute against
// the current folder, with "." and ".." steps and doubled "/" taken out by
// text; "" stays "". An absolute path is only tidied.
std::string AbsolutePath(std::string_view gbkPath);

FileAttributes GetFileAttributes(std::string_view gbkPath);

// The bytes of a regular file, at most maxBytes of them; nullopt when the path
// names no regular file or it cannot be read. Devices and pipes are never
// opened, so reading cannot block.
std::optional<std::string> ReadFileBytes(std::string_view gbkPath, std::size_t maxBytes);
// The same by on-disk path, for names that GBK cannot spell (command lines).
std::optional<std::string> ReadDiskFileBytes(const std::string& diskPath, std::size_t maxBytes);

}  // namespace htonal
