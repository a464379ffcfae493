/*
 * Supplies the font, text-measuring and DPI helpers the controls share. DefaultFont reads the
 * system message font. FontHandle turns a font description plus DPI into a GDI font through a
 * process-wide cache, and FontLineHeight and MeasureText select a font into a screen DC to measure
 * with it. WindowDpi answers an override first, then the per-window DPI where the system offers
 * it, then the screen DPI; ScaleByDpi and UnscaleByDpi convert between 96-DPI units and pixels.
 */
#include "ui/toolkit/Gdi.h"
#include <map>
#include <tuple>

namespace tk {

FontSpec DefaultFont()
{
    // The message font is what the system's own dialogs use ("Tahoma" 8 pt on
    // classic systems, "Segoe UI" 9 pt later); never the bitmap System font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    FontSpec font;
    // Fallbacks used when the system metrics cannot be read.
    font.Name = L"Tahoma";
    font.Size = 8;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        const LOGFONTW& log = metrics.lfMessageFont;
        if (log.lfFaceName[0] != 0)
            font.Name = log.lfFaceName;
        HDC screen = GetDC(nullptr);
        int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // lfHeight may be negative or positive; either way its size is taken as pixels and turned
        // into points, e.g. 12 px at 96 DPI gives MulDiv(12, 72, 96) = 9 pt.
        int height = log.lfHeight < 0 ? -log.lfHeight : log.lfHeight;
        if (height > 0)
            font.Size = MulDiv(height, 72, dpi);
        font.Charset = log.lfCharSet;
    }
    return font;
}

namespace {

struct FontKey {
    std::wstring name;
    int size, dpi;
    bool bold, italic, underline;
    BYTE charset;
    // Compares member by member, so every field of the spec and the DPI tells fonts apart in the
    // map.
    bool operator<(const FontKey& other) const
    {
        return std::tie(name, size, dpi, bold, italic, underline, charset) <
               std::tie(other.name, other.size, other.dpi, other.bold, other.italic, other.underline,
                        other.charset);
    }
};

class FontCache {
public:
    // Deletes every font it created when the static cache is destroyed at process exit; fonts
    // handed out stay valid until then.
    ~FontCache()
    {
        for (auto& entry : fonts_)
            DeleteObject(entry.second);
    }
    HFONT Get(const FontSpec& wanted, int dpi)
    {
        FontKey key{wanted.Name, wanted.Size, dpi, wanted.Bold, wanted.Italic, wanted.Underline, wanted.Charset};
        auto found = fonts_.find(key);
        if (found != fonts_.end())
            return found->second;
        LOGFONTW log{};
        // A negative height asks for the character height in pixels, e.g. 9 pt at 144 DPI gives
        // -18.
        log.lfHeight = -MulDiv(wanted.Size, dpi, 72);
        log.lfWeight = wanted.Bold ? FW_BOLD : FW_NORMAL;
        log.lfItalic = wanted.Italic;
        log.lfUnderline = wanted.Underline;
        log.lfCharSet = wanted.Charset;
        log.lfQuality = DEFAULT_QUALITY;
        // lstrcpynW truncates a long name to fit LF_FACESIZE including the terminator.
        lstrcpynW(log.lfFaceName, wanted.Name.c_str(), LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&log);
        // A failed creation falls back to the stock GUI font, which is not cached: the destructor
        // must not delete a stock object, and the next call tries again.
        if (font == nullptr)
            font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        else
            fonts_.emplace(key, font);
        return font;
    }

private:
    std::map<FontKey, HFONT> fonts_;
};

}  // namespace

HFONT FontHandle(const FontSpec& font, int dpi)
{
    // Function-local static, built on first use and shared by every caller.
    static FontCache cache;
    return cache.Get(font, dpi);
}

int FontLineHeight(HFONT font)
{
    HDC dc = GetDC(nullptr);
    // The previous font is selected back before the DC is released.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight;
}

SIZE MeasureText(HFONT font, const std::wstring& text, int width, UINT flags)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // DT_CALCRECT makes DrawText only compute the rectangle; the given width is the wrap width
    // when the flags include DT_WORDBREAK.
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

namespace {
int dpiOverride = 0;
}  // namespace

void SetDpiOverride(int dpi) { dpiOverride = dpi; }

int WindowDpi(HWND window)
{
    // An override set through SetDpiOverride wins over every window's real DPI.
    if (dpiOverride > 0)
        return dpiOverride;
    // GetDpiForWindow exists from Windows 10 1607 on; look it up at run time.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once; null where the function does not exist, and then the screen DPI is used.
    static auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && window != nullptr) {
        UINT dpi = getDpiForWindow(window);
        if (dpi != 0)
            return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // 96 when the device reports nothing usable.
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// Units are pixels at 96 DPI: 10 units at 144 DPI gives 15 px, and 15 px back gives 10 units;
// MulDiv rounds.
int ScaleByDpi(int units, int dpi) { return MulDiv(units, dpi, USER_DEFAULT_SCREEN_DPI); }
int UnscaleByDpi(int pixels, int dpi) { return MulDiv(pixels, USER_DEFAULT_SCREEN_DPI, dpi); }

}  // namespace tk
