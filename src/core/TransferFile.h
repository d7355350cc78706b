#pragma once

#include "core/UuidGenerator.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and atomically writing the private files of the application (transfer
// files, backups, the account file during a merge) with plain POSIX calls.
namespace nuvora::TransferFile {

inline constexpr qint64 maxBytes = 8388608; // 8 MiB

// The bytes of a regular file of at most maxBytes. Throws TransferError
// (unreadable, invalidArchive) or std::system_error for a failed read.
QByteArray read(const QString &path);

// Replaces `to` with `bytes` through a 0600 temporary file in the same folder.
// `expected`: the target must still hold exactly these bytes just before the
// replace. `mustBeNew`: the target must not exist. Throws TransferError
// (saveFailed, changed) only.
void writePrivate(const QByteArray &bytes, const QString &to, const std::optional<QByteArray> &expected,
                  bool mustBeNew, const UuidGenerator &newId = randomUuid);

// Removes from `folder` the temporary files of writePrivate that a write cut short
// (the process killed midway) left behind. Nothing else is touched; a folder that
// cannot be read is left alone.
void removeLeftovers(const QString &folder);

} // namespace nuvora::TransferFile
