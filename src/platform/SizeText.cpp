#include "platform/SizeText.h"

std::wstring FormatSizeKB(int64_t size)
{
    if (size == 0)
        return L"0 kB";
    int64_t kilobytes = size / 1024;
    if (kilobytes == 0)
        kilobytes = 1;
    std::wstring digits = std::to_wstring(kilobytes);
    std::wstring grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += L' ';
        grouped += digits[i];
    }
    return grouped + L" kB";
}
