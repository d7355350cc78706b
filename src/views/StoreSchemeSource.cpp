/*
 * Translates the store's appearance setting into an optional colour scheme, read afresh at each
 * call, and passes settingsChanged on as the source's own changed signal.
 */
#include "views/StoreSchemeSource.h"

#include "kit/ControlContext.h"
#include "store/Store.h"

#include <QWidget>

namespace nuvora {

using namespace Qt::StringLiterals;

StoreSchemeSource::StoreSchemeSource(const Store &store, QObject *parent) : SchemeSource(parent), m_store(&store)
{
    connect(&store, &Store::settingsChanged, this, &SchemeSource::changed);
}

std::optional<ColorScheme> StoreSchemeSource::chosenScheme() const
{
    // Once the store is destroyed the QPointer is null and the answer is the same as for the
    // system appearance.
    return m_store ? schemeForAppearance(m_store->settings().appearance) : std::nullopt;
}

std::optional<ColorScheme> StoreSchemeSource::schemeForAppearance(Appearance appearance)
{
    switch (appearance) {
    case Appearance::dark:
        return ColorScheme::dark;
    case Appearance::light:
        return ColorScheme::light;
    case Appearance::system:
        break;
    }
    return std::nullopt;
}

ControlContext *StoreSchemeSource::installRoot(QWidget *window, const Store &store, SystemLook *look)
{
    // The window owns the source, which therefore goes with it.
    return ControlContext::installRoot(window, new StoreSchemeSource(store, window), look);
}

} // namespace nuvora

#include "moc_StoreSchemeSource.cpp"
