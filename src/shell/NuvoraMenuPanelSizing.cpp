/*
 * Keeps one optional height, announces its changes, and carries it to and from the settings.
 * Loading goes through setHeight, so a restored height is signalled like a chosen one. The
 * limiting rule in resizedHeight is a pure calculation: it neither reads nor changes the held
 * height, and setHeight does not apply it.
 */
#include "shell/NuvoraMenuPanelSizing.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cmath>


namespace nuvora {

namespace {

// The settings file keeps numbers as text, so a stored number comes back as a string;
// a value set in this process is still a number.
std::optional<double> storedNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        // Text such as "nan" or "inf" also parses as a number, which is why load still tests for a
        // finite value.
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    // A key that was never stored gives an invalid variant and ends here, as no number.
    default:
        return std::nullopt;
    }
}

} // namespace

NuvoraMenuPanelSizing::NuvoraMenuPanelSizing(QObject *parent)
    : QObject(parent)
{
}

void NuvoraMenuPanelSizing::setHeight(std::optional<double> height)
{
    // Setting the same height again, or none over none, stays silent, so listeners do no layout
    // work for it.
    if (height == m_height)
        return;
    m_height = height;
    Q_EMIT heightChanged();
}

std::unique_ptr<QSettings> NuvoraMenuPanelSizing::userSettings()
{
    return std::make_unique<QSettings>(QString::fromLatin1(organisation), QString::fromLatin1(application));
}

void NuvoraMenuPanelSizing::load(QSettings *settings)
{
    if (!settings)
        return;
    const std::optional<double> stored = storedNumber(settings->value(QString::fromLatin1(settingsKey)));
    if (stored && std::isfinite(*stored) && *stored >= minimumHeight)
        setHeight(*stored);
}

void NuvoraMenuPanelSizing::saveAfterDrag(QSettings *settings, bool ephemeral) const
{
    if (!settings || ephemeral || !m_height)
        return;
    settings->setValue(QString::fromLatin1(settingsKey), *m_height);
    settings->sync();
}

double NuvoraMenuPanelSizing::resizedHeight(double requested, std::optional<int> screenVisibleHeight)
{
    if (!std::isfinite(requested))
        return fallbackHeight;
    // The limit never drops below the minimum: a visible height of 900 gives 868, while 340 gives
    // 308, raised to 320. With 900, a request of 1000 becomes 868 and one of 100 becomes 320.
    const double limit = screenVisibleHeight ? std::max(*screenVisibleHeight - screenMargin, minimumHeight)
                                             : heightWithoutScreen;
    // std::round takes halves away from zero: 700.5 -> 701, -0.5 -> -1.
    return std::min(std::max(std::round(requested), minimumHeight), limit);
}

} // namespace nuvora
