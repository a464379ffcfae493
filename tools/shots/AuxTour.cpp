// The options, log, about and help windows and the splash, with the
// program's texts, branding and help, and settings and a log of their own.
#include "WindowTour.h"

#include "log/Log.h"
#include "platform/SystemError.h"
#include "settings/Oem.h"
#include "settings/Oemutils.h"
#include "settings/Unicodelanguage.h"
#include "settings/Vxuserconfig.h"
#include "settings/WipeMethodCount.h"
#include "support/TempDir.h"
#include "ui/AboutWindow.h"
#include "ui/HelpWindow.h"
#include "ui/LogWindow.h"
#include "ui/OptionsWindow.h"
#include "ui/Splash.h"
#include "ui/Utils.h"
#include "ui/toolkit/Application.h"

#include <cstdio>

namespace {

// A morning's work: start-up, two files and a folder wiped, one file in use.
void FillSampleLog(Logger& log)
{
    const std::wstring folder = L"C:\\Users\\Anna\\Documents\\Old projects";
    TextVariables wiped{{L"WipeMethod", L"9"}, {L"RoundCount", L"1"}};
    TextVariables inUse;
    AddSystemError(inUse, ERROR_SHARING_VIOLATION);
    log.Add(LogCategory::Info, L"", L"Log.ApplicationStartup");
    log.Add(LogCategory::Info, folder + L"\\budget 2024.xlsx", L"Log.FileWiped", wiped);
    log.Add(LogCategory::Info, folder + L"\\contract draft.docx", L"Log.FileWiped", wiped);
    log.Add(LogCategory::Error, folder + L"\\mailbox.pst", L"Log.FileOpenError", inUse);
    log.Add(LogCategory::Info, folder + L"\\scans", L"Log.DirDeleted");
    log.Add(LogCategory::Info, L"E:\\", L"Log.FreeSpaceWiped", wiped);
}

// Runs `show`, which shows a window modally, and stops at that window once it is up.
bool StopAtModal(const std::function<void()>& show, const TourStop& stop, const std::wstring& name,
                 bool picture = true)
{
    bool stopped = false;
    tk::Application::Instance().QueueModalAction([&](tk::Form& form) {
        stopped = stop(form.Handle(), &form, name, picture);
        form.SetModalResult(tk::mrCancel);
    });
    show();
    if (tk::Application::Instance().PendingModalActions() > 0) {
        tk::Application::Instance().ClearModalActions();
        fwprintf(stderr, L"%ls: the window was not shown\n", name.c_str());
        return false;
    }
    return stopped;
}

}  // namespace

int TourAuxiliaryWindows(const TourSetup& setup, const TourStop& stop)
{
    COEMConfig branding;
    if (!LoadOEMFile(setup.brandingFile, branding)) {
        fwprintf(stderr, L"no branding file at %ls\n", setup.brandingFile.c_str());
        return 1;
    }
    UnicodeLanguage language(setup.programFolder, L"Varnox");
    language.SelectLanguage(setup.language);
    // Settings of the tour's own, none of the user's.
    TempDir settings;
    COEMConfig store;
    store.AddGroup("Settings")->AddValue("ConfigStorageType")->SetInt(StoreAppDataIni);
    VxUserConfig config(store, settings.Path());
    config.WriteInt(L"Config", L"Language", setup.language);
    config.WriteInt(L"Config", L"WipeMethod", 9);
    config.WriteInt(L"Config", L"Method9Passes", 2);
    config.WriteInt(L"Config", L"Logging", 1);
    config.WriteString(L"Config", L"LogFile", L"C:\\Users\\Anna\\Documents\\Varnox.log");
    config.WriteString(L"Config", L"ReportFolder", L"C:\\Users\\Anna\\Documents\\Varnox reports");
    Logger log(language);
    FillSampleLog(log);

    int failures = 0;
    TFormOptions options(config, language, log);
    TFormLog logWindow(config, language, log);
    TFormAbout about(branding, language);
    TFormHelp help(language);
    failures += StopAtModal([&] { options.Execute(); }, stop, L"options") ? 0 : 1;
    // Every method's description in the box under the list.
    for (int method = 0; method < kWipeMethodCount; ++method) {
        config.WriteInt(L"Config", L"WipeMethod", method);
        failures +=
            StopAtModal([&] { options.Execute(); }, stop, L"options-method-" + std::to_wstring(method), false) ? 0 : 1;
    }
    failures += StopAtModal([&] { logWindow.Execute(); }, stop, L"log") ? 0 : 1;
    failures += StopAtModal([&] { about.Execute(); }, stop, L"about") ? 0 : 1;
    // Without an HTML engine (Wine here has none) the browser area stays empty.
    std::wstring url = HelpURL(setup.programFolder + L"\\Varnox.exe", language.GetText(L"HelpWindow.StartURL"));
    failures += StopAtModal([&] { help.Execute(url); }, stop, L"help") ? 0 : 1;

    OwnedBitmap splash = LoadBrandingGraphic(branding, "Graphics/Splash");
    COEMConfigValue* rounding = branding.FindValue("Settings/SplashRounding");
    ShowSplash(splash.release(), 30000, rounding != nullptr ? rounding->GetInt() : 0);
    failures += SplashWindow() != nullptr && stop(SplashWindow(), nullptr, L"splash", true) ? 0 : 1;
    HideSplash();

    for (tk::Form* form : {static_cast<tk::Form*>(&options), static_cast<tk::Form*>(&logWindow),
                           static_cast<tk::Form*>(&about), static_cast<tk::Form*>(&help)})
        form->DestroyHandle();
    return failures;
}
