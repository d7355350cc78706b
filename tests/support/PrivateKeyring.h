#pragma once

#include <QString>
#include <QStringList>

namespace nuvora::test {

// Runs `program` with `arguments` inside a D-Bus session of its own with an unlocked
// GNOME Keyring whose files live in temporary folders, so that nothing reaches the
// keyring of the session it was started from. `marker` is set in its environment,
// so that the program can tell it runs there. Its output goes where ours goes.
// Returns its exit code; -1 when it could not run, crashed or outlasted `timeoutMs`
// (-1: no limit).
int runWithPrivateKeyring(const QString &program, const QStringList &arguments, const QString &marker,
                          int timeoutMs = -1);

} // namespace nuvora::test
