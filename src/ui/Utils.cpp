/*
 * Turns file times into the user's local date and time text, loads branding pictures as bitmaps
 * that free themselves, and maps the language files' fonts and message dialogs onto the toolkit's
 * setups. It also wires two start-up hooks, the shell file-info lookup and the message dialog
 * presenter, and yields the default log path. The icon cache is a function-local static that
 * forces the branding tree to exist first, so the tree is destroyed after the cache.
 */
#include "ui/Utils.h"

#include "platform/Shellfolder.h"
#include "settings/Imagedecoder.h"
#include "targets/Fileinfo.h"
#include "ui/toolkit/Application.h"

#include <algorithm>

std::wstring FormatFileTime(const FILETIME& time)
{
    FILETIME local;
    SYSTEMTIME fields;
    wchar_t date[128], clock[128];
    // Any failing step gives an empty string instead of partial text; each buffer holds at most
    // 128 characters.
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &fields) ||
        !GetDateFormatW(LOCALE_USER_DEFAULT, 0, &fields, nullptr, date, 128) ||
        !GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &fields, nullptr, clock, 128))
        return std::wstring();
    return std::wstring(date) + L" " + clock;
}

std::wstring FormatFileTime(uint64_t time)
{
    // The low 32 bits fill dwLowDateTime and the high 32 bits fill dwHighDateTime; for example,
    // 0x0000000100000002 gives low 2 and high 1.
    FILETIME fileTime{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    return FormatFileTime(fileTime);
}

OwnedBitmap LoadBrandingGraphic(COEMConfig& branding, const std::string& key)
{
    COEMConfigValue* value = branding.FindValue(key);
    // An empty data value is turned down here, before any decoding.
    if (!value || value->GetKind() != OEMValueKind::Data || value->GetDataSize() == 0)
        return nullptr;
    return OwnedBitmap(DecodeImage(value->GetData(), value->GetDataSize()));
}

OwnedBitmap LoadBrandingGraphic(const std::string& key)
{
    return LoadBrandingGraphic(OEMConfig(), key);
}

SystemIconCache& IconCache()
{
    // The branding tree must outlive the cache: statics die in reverse order
    // of their construction.
    OEMConfig();
    static SystemIconCache cache;
    return cache;
}

void InstallFileInfoDisplayLookup()
{
    // This creates the cache now, so the order of construction, and with it the order of
    // destruction, is fixed at start-up.
    IconCache();
    SetFileInfoDisplayLookup(LookUpFileInfoDisplay);
}

void InstallMessageDialogPresenter()
{
    UnicodeLanguage::SetMessageDialogPresenter([](const MessageDialogContent& content) {
        return tk::Application::Instance().ShowMessageDialog(ToMessageDialogSetup(content));
    });
}

tk::FontSpec ToFontSpec(const LanguageFont& font)
{
    tk::FontSpec setup;
    setup.Name = font.Name;
    setup.Size = font.Size;
    setup.Bold = font.Bold;
    setup.Italic = font.Italic;
    setup.Charset = static_cast<BYTE>(font.Charset);
    // The window text system colour becomes CLR_INVALID, so the text keeps following the colour
    // scheme; any other colour is resolved once.
    setup.Color = font.Color == (0x80000000u | COLOR_WINDOWTEXT) ? CLR_INVALID : ResolveColor(font.Color);
    return setup;
}

tk::MessageDialogSetup ToMessageDialogSetup(const MessageDialogContent& content)
{
    static const tk::MessageDialogSetup::Icon icons[] = {
        tk::MessageDialogSetup::Icon::Warning, tk::MessageDialogSetup::Icon::Error,
        tk::MessageDialogSetup::Icon::Information, tk::MessageDialogSetup::Icon::Question};
    tk::MessageDialogSetup setup;
    setup.caption = content.caption;
    setup.text = content.text;
    // The table index follows the type's value, and anything above 3 falls back to the question
    // icon; for example, type 7 becomes index 3.
    setup.icon = icons[std::min<size_t>(static_cast<size_t>(content.type), 3)];
    for (const auto& [result, caption] : content.buttons)
        setup.buttons.push_back({result, caption, result != MessageDialogContent::kHelpResult});
    setup.defaultResult = content.defaultResult;
    setup.escapeResult = content.escapeResult;
    if (content.font != nullptr) {
        setup.font = content.font->Handle();
        setup.textColor = ResolveColor(content.font->Color);
    }
    setup.background = ResolveColor(content.color);
    return setup;
}

std::wstring DefaultLogPath()
{
    ShellFolder documents(CSIDL_PERSONAL);
    // The parsing name is used only when the folder has no file-system path.
    std::wstring folder = documents.fileSystemPath.empty() ? documents.parsingName : documents.fileSystemPath;
    // Some systems give the folder with a trailing backslash.
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder + L"\\Varnox.log";
}
