#pragma once
// Every window of the program in every state the screenshots show, driven as
// a user drives them: the real main window listing a sample folder; the
// options, log, about and help windows and the splash; the wipe list and the
// three wipe windows through each of their states (files the tour makes in
// a folder of its own, volume jobs on the engine tests' simulated volume).
// scripts/shots copies each stop to a picture; the ui tests measure each
// stop's texts and mnemonics.
#include <windows.h>
#include <functional>
#include <string>

namespace tk {
class Form;
}

struct TourSetup {
    std::wstring programFolder;   // LNG\ and Help\, as beside Varnox.exe
    std::wstring brandingFile;    // KESTO.OEM
    std::wstring sampleFolder;    // listed in the main window: folders first, then at least four files
    std::wstring scratchFolder;   // where the wipe windows' files are made and destroyed
    LANGID language = 0x0409;
    // How long a scanned entry and a write of a file or volume job take, and
    // how long a job runs before it is cancelled: long enough for a picture
    // to show the state, short enough for a test.
    DWORD scanDelayMs = 150;
    DWORD fileWriteDelayMs = 120;
    DWORD volumeWriteDelayMs = 15;
    DWORD runBeforeCancelMs = 600;
};

// One stop: the window as it stands, named for its picture
// ("free-space-wipe-ready"); `form` is null for the splash, which is no
// form. `picture`: whether the screenshots keep it (the options are also
// visited with every wipe method, for its description). False: the stop failed.
using TourStop = std::function<bool(HWND window, tk::Form* form, const std::wstring& name, bool picture)>;

// Each returns the number of stops that failed or could not be reached.
int TourMainWindow(const TourSetup& setup, const TourStop& stop);
int TourAuxiliaryWindows(const TourSetup& setup, const TourStop& stop);
int TourWipeWindows(const TourSetup& setup, const TourStop& stop);
