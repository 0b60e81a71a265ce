#pragma once
// What the DOS calls on the host share: paths, file kinds and attributes,
// and the failure of a host call as the error the program knows. Only the
// DOS files of the PC use it.
#include <sys/stat.h>

#include <string>

namespace quorbit::pc::host {

bool IsCharacterLike(mode_t mode);  // character devices, pipes and sockets
std::string Parent(const std::string& path);  // "." without a slash, "/" at the root
std::string BaseName(const std::string& path);
// DOS attributes of a directory entry named name.
int AttributesOf(const std::string& name, const struct stat& st);
// Raises the failure errno err of a call on path: a device fault names its
// device, a character device gets its own numbers.
[[noreturn]] void Fail(int err, const std::string& path, bool writing, bool characterDevice);
// Whether following path meets a symbolic link that the protected-symlinks
// rule refuses: one in a directory that others may write to, owned by
// neither the user nor the directory's owner.
bool PlantedLink(const std::string& path);

}  // namespace quorbit::pc::host
