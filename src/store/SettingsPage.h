#pragma once

namespace nuvora {

// The settings window's pages; the store keeps the one shown (Store::selection).
enum class SettingsPage { accounts, general, about };

} // namespace nuvora
