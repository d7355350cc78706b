#pragma once

namespace nuvora {

// The two modes of the account-transfer sheet.
enum class TransferMode { export_, merge };

} // namespace nuvora
