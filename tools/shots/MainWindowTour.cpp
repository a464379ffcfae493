// The real main window on the program's branding and language files, with
// settings of its own (a fresh layout, none of the user's), not elevated (as
// most people run it, so the drive buttons carry the shield), a sample
// folder listed and three rows selected.
#include "WindowTour.h"

#include <cstdio>

#include "log/Log.h"
#include "platform/Elevation.h"
#include "settings/Oem.h"
#include "settings/Oemutils.h"
#include "settings/Unicodelanguage.h"
#include "settings/Vxuserconfig.h"
#include "support/TempDir.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowHarness.h"
#include "ui/toolkit/TestDriver.h"

namespace {

class NotElevated : public Elevation {
public:
    bool IsElevated() override { return false; }
};

}  // namespace

int TourMainWindow(const TourSetup& setup, const TourStop& stop)
{
    TempDir settings;
    COEMConfig brand;
    if (!LoadOEMFile(setup.brandingFile, brand)) {
        fwprintf(stderr, L"no branding file at %ls\n", setup.brandingFile.c_str());
        return 1;
    }
    brand.FindValue("Settings/ConfigStorageType")->SetInt(StoreAppDataIni);
    if (COEMConfigValue* splash = brand.FindValue("Graphics/Splash"))
        splash->SetInt(0);
    SaveOEMFile(settings / L"KESTO.OEM", brand);

    // The language choice, where the window will read it once its brand is loaded.
    COEMConfig store;
    store.AddGroup("Settings")->AddValue("ConfigStorageType")->SetInt(StoreAppDataIni);
    VxUserConfig(store, settings.Path()).WriteInt(L"Config", L"Language", setup.language);
    COEMConfig branding;
    VxUserConfig config(branding, settings.Path());
    UnicodeLanguage language(setup.programFolder, L"Varnox");
    Logger log(language);
    MainWindowSetup window;
    window.brandingPath = settings / L"KESTO.OEM";
    window.branding = &branding;
    window.config = &config;
    window.language = &language;
    window.log = &log;
    NotElevated notElevated;
    window.elevation = &notElevated;
    TFormMain main(window);
    main.Show();
    int failures = 0;
    tk::TreeNode node = FindFolderNode(main, setup.sampleFolder);
    if (node == nullptr || !tk::ChooseItem(main.TV, node) || main.LV.Count() < 5 ||
        !tk::ChooseItems(main.LV, {1, 2, 4})) {
        fwprintf(stderr, L"could not list and select %ls\n", setup.sampleFolder.c_str());
        ++failures;
    }
    tk::PumpUntil([&] { return !main.OwnIconsPending(); }, 5000);
    failures += stop(main.Handle(), &main, L"main-window", true) ? 0 : 1;

    // The computer's drives as the system describes them, drive C: selected.
    tk::TreeNode drive = FindFolderNode(main, L"C:\\");
    tk::TreeNode computer = drive != nullptr ? main.TV.ParentNode(drive) : nullptr;
    int row = -1;
    if (computer != nullptr && tk::ChooseItem(main.TV, computer))
        for (int index = 0; index < main.LV.Count(); ++index)
            if (const LVData* data = main.RowData(index); data && data->path == L"C:\\")
                row = index;
    if (row < 0 || !tk::ChooseItem(main.LV, row)) {
        fwprintf(stderr, L"could not list the drives\n");
        ++failures;
    }
    tk::PumpUntil([&] { return !main.OwnIconsPending(); }, 5000);
    failures += stop(main.Handle(), &main, L"main-window-drives", true) ? 0 : 1;
    main.DestroyHandle();
    return failures;
}
