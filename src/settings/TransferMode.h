#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace nuvora {

// The two modes of the account-transfer sheet, identified by their raw values.
enum class TransferMode { export_, merge };

inline QString rawValue(TransferMode mode)
{
    return mode == TransferMode::export_ ? QStringLiteral("export") : QStringLiteral("merge");
}

// Exactly the two raw values name a mode; any other text names none.
inline std::optional<TransferMode> transferModeFromRawValue(QStringView text)
{
    if (text == u"export")
        return TransferMode::export_;
    if (text == u"merge")
        return TransferMode::merge;
    return std::nullopt;
}

} // namespace nuvora
