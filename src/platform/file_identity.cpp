// FileIdentity: the file that a name stands for, also before the file exists.
#include "platform/file_identity.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <utility>

namespace digipat {

namespace {

constexpr int kMaxLinks = 40;  // as many links as the kernel follows in one name

// The directory part of `path` ("." for a bare name) and its last name.
struct SplitPath {
  std::string directory;
  std::string name;
};

SplitPath Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A link to nothing: the name it points to, read as from the link's directory.
std::optional<std::string> LinkTarget(const std::string& path) {
  std::array<char, PATH_MAX> target{};
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
  std::string text(target.data(), static_cast<std::size_t>(length));
  if (text.front() == '/') return text;
  return Split(path).directory + "/" + text;
}

// A file not yet there: its directory's identity and its name.
std::optional<FileIdentity> IdentityToCreate(const std::string& path) {
  SplitPath split = Split(path);
  struct stat status {};
  if (split.name.empty() || stat(split.directory.c_str(), &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  return FileIdentity{status.st_dev, status.st_ino, std::move(split.name)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
      return FileIdentity{status.st_dev, status.st_ino, {}, S_ISREG(status.st_mode)};
    }
    if (errno != ENOENT) return std::nullopt;
    if (lstat(path.c_str(), &status) != 0) {
      return errno == ENOENT ? IdentityToCreate(path) : std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return std::nullopt;
    std::optional<std::string> target = LinkTarget(path);
    if (!target) return std::nullopt;
    path = std::move(*target);
  }
  return std::nullopt;
}

}  // namespace digipat
