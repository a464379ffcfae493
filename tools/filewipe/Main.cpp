// filewipe [/method N] [/rounds N] PATH...
//
// Runs Varnox's file job on the paths given, as the file wipe window runs it
// once the user has confirmed: the selection is scanned into a target list,
// every file is wiped with the method's passes and removed, then the folders,
// all through the system's file calls; every record is printed. It asks no
// question: it is for checks on volume images made to be destroyed
// (scripts/check-residue). Exit code 0 when every target was destroyed
// without an error, 1 when not, 2 on wrong usage.
#include <windows.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/Wiperthread.h"
#include "log/Log.h"
#include "settings/WipeMethodCount.h"
#include "targets/Filelistbuilder.h"

namespace {

void Print(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const wchar_t* CategoryName(uint8_t category)
{
    return category == kLogCategoryError ? L"error" : category == kLogCategoryInfo ? L"info" : L"debug";
}

// Prints what the job reports; the job ends when OnFinished has come.
class PrintingHandler final : public WiperThreadEventHandler {
public:
    explicit PrintingHandler(const FileList& list) : list(list) {}
    void OnProgress(const WipeStateData&) override {}
    void OnFinished(const WipeStateData& state) override
    {
        final = state;
        finished = true;
    }
    void OnLog(uint8_t category, const std::wstring& path, const std::wstring& messageKey,
               const TextVariables& variables) override
    {
        std::wstring line = std::wstring(CategoryName(category)) + L" " + messageKey + L" \"" + path + L"\"";
        for (const auto& [name, value] : variables)
            line += L" " + name + L"=" + value;
        Print(line);
        errors += category == kLogCategoryError ? 1 : 0;
    }
    void OnTargetDeleted(int32_t index) override
    {
        if (const FileInfo* target = list.At(index))
            Print(std::wstring(L"destroyed \"") + target->Path + L"\"");
    }

    const FileList& list;
    WipeStateData final;
    bool finished = false;
    int errors = 0;
};

bool ParseNumber(const wchar_t* text, int low, int high, int& value)
{
    wchar_t* end = nullptr;
    long number = std::wcstol(text, &end, 10);
    if (!end || *end || end == text || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

int Usage()
{
    Print(L"usage: filewipe [/method 0-13] [/rounds 1-10] PATH...");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int method = 2, rounds = 1;
    std::vector<std::wstring> paths;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"/method" || argument == L"/rounds") {
            const bool isMethod = argument == L"/method";
            if (++i >= argc || !ParseNumber(argv[i], isMethod ? 0 : 1, isMethod ? kWipeMethodCount - 1 : 10,
                                            isMethod ? method : rounds))
                return Usage();
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty())
        return Usage();

    // The scan's records (items that cannot be read) go to a log of its own.
    Logger scanLog;
    FileListBuilder builder(&scanLog);
    for (const std::wstring& path : paths)
        builder.AddPath(path);
    while (!builder.IsComplete())
        Sleep(10);
    for (size_t i = 0; i < scanLog.Count(); ++i)
        Print(L"error scan \"" + scanLog.At(i).target + L"\" " + scanLog.At(i).text);
    FileList& list = builder.GetFileList();
    Print(L"targets " + std::to_wstring(list.Files.size()) + L" files, " + std::to_wstring(list.Directories.size()) +
          L" folders; method " + std::to_wstring(method) + L", rounds " + std::to_wstring(rounds));

    PrintingHandler handler(list);
    {
        WiperThread job(method, TargetFiles, rounds, list, handler);
        if (job.StartError() != ERROR_SUCCESS) {
            Print(L"error the job could not start: " + std::to_wstring(job.StartError()));
            return 1;
        }
        // The job reports through a window of this thread.
        while (!handler.finished) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    }
    const WipeStateData& state = handler.final;
    Print(L"files destroyed " + std::to_wstring(state.FileDeletions) + L", folders " +
          std::to_wstring(state.DirDeletions) + L", partly " + std::to_wstring(state.PartialCount) + L", failed " +
          std::to_wstring(state.FailedCount) + L", warnings " + std::to_wstring(state.WarningCount));
    bool clean = state.PartialCount == 0 && state.FailedCount == 0 && handler.errors == 0 &&
                 scanLog.Count() == 0 && state.FileDeletions + state.DirDeletions == list.Count();
    return clean ? 0 : 1;
}
