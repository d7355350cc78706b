#pragma once

#include "core/UsageSnapshot.h"
#include "services/ProviderService.h"

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <exception>

// The headless check of the local Codex login: adopt it, read its usage, and say
// on standard output whether that worked. It only reads; no credential is printed,
// stored or written back.
namespace nuvora::Probe {

inline constexpr char switchName[] = "--probe-local-codex";
inline constexpr int passed = 0;
inline constexpr int notVerified = 2;

struct Outcome {
    QByteArray report; // without the trailing newline
    int exitStatus = notVerified;
};

// Pretty-printed, keys sorted: status, provider and one entry per window.
QByteArray successReport(const UsageSnapshot &snapshot);
// Compact, keys sorted.
QByteArray failureReport(const QString &reason);
// The user message of a NuvoraError; a fixed text for anything else, whose own
// description is never shown.
QString failureReason(const std::exception_ptr &error);

QCoro::Task<Outcome> run(ProviderService &service);

// Writes the report and one newline to `fd`. The exit status is the outcome's only
// when every byte was written: success that nobody received is not reported.
int deliver(const Outcome &outcome, int fd);

// The whole probe road of the executable: a core application, no display, no
// secret store and no account store. Ends the process with the exit status.
[[noreturn]] void exec(int argc, char **argv);

} // namespace nuvora::Probe
