#pragma once

#include <QString>

// Folders that hold account data: readable by their owner only.
namespace nuvora::PrivateFolder {

// Creates `path` with its missing parents, each with permission 0700; folders that
// already exist keep their permission. Throws std::system_error, also when a part
// of the path exists but is not a folder.
void create(const QString &path);

} // namespace nuvora::PrivateFolder
