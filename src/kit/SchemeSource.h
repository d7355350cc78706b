#pragma once

#include "kit/ColorScheme.h"

#include <QObject>

#include <optional>

namespace nuvora {

// Where the user's colour scheme choice comes from for a root of the kit: light or
// dark when the user forces one, none when the desktop decides. The layer that keeps
// the user's preferences says which and signals each change.
class SchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The scheme the user forces, or none to follow the desktop.
    virtual std::optional<ColorScheme> chosenScheme() const = 0;

Q_SIGNALS:
    // The choice may have changed.
    void changed();
};

} // namespace nuvora
