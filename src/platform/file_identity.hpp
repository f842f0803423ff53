// FileIdentity: the file that a name stands for, also before the file exists.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace digipat {

// An existing file is its device and inode. A file that opening with O_CREAT
// would create is its directory's device and inode and the name it would
// take there, so that "x", "./x", "d/../x" and a link to x are one file
// before it exists as well as after.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // "": the file exists; else its name in that directory
  // A regular file, or one yet to be created: what is written to it stays
  // there, so two writers of it lose each other's lines. A device or a FIFO
  // keeps nothing to lose ("/dev/null" for both is harmless).
  bool keeps_data = true;
  bool operator==(const FileIdentity&) const = default;
};

// The file that `path` stands for, through every link (a link to nothing
// stands for the file it would create); nothing when no file can be found or
// created there, as when its directory is missing: opening it then fails.
std::optional<FileIdentity> IdentityOf(std::string path);

}  // namespace digipat
