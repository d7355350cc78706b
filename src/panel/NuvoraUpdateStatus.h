#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace nuvora {

// The version the update controller last offered, or none: none until its first
// answer and again after an answer that found nothing newer. Not kept across
// launches. One object per process; only the shell's two update answers write it,
// and the version capsule redraws from its change signal. Main thread only.
class NuvoraUpdateStatus final : public QObject {
    Q_OBJECT
public:
    static NuvoraUpdateStatus &shared();

    const std::optional<QString> &availableVersion() const { return m_availableVersion; }
    void setAvailableVersion(std::optional<QString> version);

Q_SIGNALS:
    void availableVersionChanged();

private:
    NuvoraUpdateStatus() = default;

    std::optional<QString> m_availableVersion;
};

} // namespace nuvora
