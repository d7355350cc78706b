/*
 * Pins the conversion between transfer modes and their raw text in both directions.
 */
#include "settings/TransferMode.h"

#include <gtest/gtest.h>

namespace nuvora {
namespace {

TEST(TransferMode, RawValuesRoundTripAndNothingElseNamesAMode)
{
    for (const TransferMode mode : {TransferMode::export_, TransferMode::merge})
        EXPECT_EQ(transferModeFromRawValue(rawValue(mode)), mode);
    // The round trip alone would still pass if a spelling changed.
    EXPECT_EQ(rawValue(TransferMode::export_), QStringLiteral("export"));
    EXPECT_EQ(rawValue(TransferMode::merge), QStringLiteral("merge"));
    // Matching is exact, without case folding or trimming.
    for (const char16_t *other : {u"", u"Export", u"merge ", u"import"})
        EXPECT_EQ(transferModeFromRawValue(other), std::nullopt);
}

} // namespace
} // namespace nuvora
