/*
 * Stores the offered version and signals only a real change, after the new value is in place.
 */
#include "views/NuvoraUpdateStatus.h"

namespace nuvora {

void NuvoraUpdateStatus::setAvailableVersion(std::optional<QString> version)
{
    if (version == m_availableVersion)
        return;
    m_availableVersion = std::move(version);
    Q_EMIT availableVersionChanged();
}

} // namespace nuvora

#include "moc_NuvoraUpdateStatus.cpp"
