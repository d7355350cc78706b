#pragma once

#include <QtGlobal>

// Measures that several views of the settings window and the transfer sheet share.
namespace nuvora::SettingsMetrics {

// The corners of the raised cards that group a page's or a form's rows.
inline constexpr qreal cardRadius = 20;

// The room between the lines of the small secondary notes under a page or a form.
inline constexpr qreal noteLineSpacing = 3;

} // namespace nuvora::SettingsMetrics
