#pragma once
// Sizes as texts show them, for every layer that fills text variables.
#include <cstdint>
#include <string>

// Whole kilobytes, at least 1 for a non-empty size, digits grouped by spaces:
// "1 024 kB".
std::wstring FormatSizeKB(int64_t size);
