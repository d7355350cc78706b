#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace nuvora {

// The version the update controller last offered, or none: none until its first
// answer and again after an answer that found nothing newer. Not kept across
// launches. The shell keeps the one status and only its two update answers write
// it; the version capsule redraws from its change signal. Main thread only.
class NuvoraUpdateStatus final : public QObject {
    Q_OBJECT
public:
    NuvoraUpdateStatus() = default;

    const std::optional<QString> &availableVersion() const { return m_availableVersion; }
    void setAvailableVersion(std::optional<QString> version);

Q_SIGNALS:
    void availableVersionChanged();

private:
    std::optional<QString> m_availableVersion;
};

} // namespace nuvora
