/*
 * Lists everything under the paths a caller queues, on a background thread, and hands the items
 * over in batches. AddPath queues a path, and the thread scans it depth first through a
 * ScanFileSystem, which tests can replace. Each found item goes into `found` under the lock, and
 * IsComplete or GetFileList move them into the FileList on the caller's thread. A TargetFilter may
 * leave paths out, and every folder above such a path is then kept instead of listed. Failures go
 * to the log, and those other than "not found" are counted in scanFailures.
 */
#include "targets/Filelistbuilder.h"

#include <objbase.h>

#include "platform/LongPath.h"
#include "platform/SystemError.h"
#include "log/Log.h"

namespace {

bool IsFolder(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A junction or directory symbolic link: its contents lie outside the selection.
bool IsFolderLink(DWORD attributes)
{
    return IsFolder(attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

HANDLE ScanFileSystem::StartThread(LPTHREAD_START_ROUTINE routine, void* parameter)
{
    return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}

bool ScanFileSystem::GetAttributes(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data)
{
    return GetFileAttributesExW(ExtendedPath(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

HANDLE ScanFileSystem::FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& entry)
{
    return FindFirstFileW(ExtendedPath(pattern).c_str(), &entry);
}

bool ScanFileSystem::FindNext(HANDLE find, WIN32_FIND_DATAW& entry)
{
    return FindNextFileW(find, &entry) != FALSE;
}

// A folder being listed: the scan goes depth first without recursion, so a
// deep tree cannot exhaust the thread's stack.
struct FileListBuilder::OpenFolder {
    std::wstring path;
    // Opened by FindFirst in Enter and closed by Scan once listing ends.
    HANDLE find;
    WIN32_FIND_DATAW entry;
    bool entryPending;  // FindFirst already delivered `entry`
    bool holdsLeftOut;  // something below it stays, so it stays too
};

FileListBuilder::FileListBuilder(Logger* log, ScanFileSystem* fileSystem, TargetFilter* filter)
    : log(log), fileSystem(fileSystem ? fileSystem : &defaultFileSystem), filter(filter)
{
    // The thread starts at once and idles until a path is queued. If it cannot be created, its
    // error is kept for AddPath to report.
    thread = this->fileSystem->StartThread(ThreadMain, this);
    if (!thread)
        startError = GetLastError();
}

FileListBuilder::~FileListBuilder()
{
    // Run, Scan and Enter all check this flag, so the thread winds down. The destructor then
    // waits, so the thread never outlives the object it uses.
    stopRequested = true;
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

void FileListBuilder::AddPath(const std::wstring& path)
{
    // Without a scan thread, each path is only logged as an attributes failure, using the error
    // from thread creation.
    if (!thread) {
        LogFailure(L"Log.GetAttributesFailed", path, startError);
        return;
    }
    MutexHolder hold(lock);
    queue.push_back({path});
}

bool FileListBuilder::IsComplete()
{
    MutexHolder hold(lock);
    // Collecting before looking at the queue matters. Run removes a path only after every item of
    // its scan is in `found`, so an empty queue here means the list is whole.
    Collect();
    return queue.empty();
}

FileList& FileListBuilder::GetFileList()
{
    MutexHolder hold(lock);
    Collect();
    // The list is owned by the builder and stays valid while it lives. Later Collect calls keep
    // appending to it, outside this lock.
    return *fileList;
}

void FileListBuilder::Collect()
{
    // Created on first use, so GetFileList always has a list to return, even before anything is
    // found.
    if (!fileList)
        fileList = std::make_unique<FileList>();
    while (!found.empty()) {
        // release gives up the unique_ptr's ownership, and the raw pointer is handed to
        // FileList::Add in the order found.
        fileList->Add(found.front().release());
        found.pop_front();
    }
}

DWORD WINAPI FileListBuilder::ThreadMain(void* builder)
{
    // The shell's type names and icons of a target (shortcuts, programs) are
    // right only on a thread that has initialised COM.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static_cast<FileListBuilder*>(builder)->Run();
    // Uninitialised only when initialisation succeeded, so the calls stay paired; a thread that
    // COM refused does not uninitialise.
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

void FileListBuilder::Run()
{
    bool idle = true;
    while (!stopRequested) {
        if (idle) {
            // When idle, the thread sleeps in five 20 ms slices, checking the stop flag between
            // them, so a stop waits at most about 20 ms. After a scan, idle is false, so the next
            // path is taken without sleeping.
            for (int i = 0; i < 5 && !stopRequested; ++i)
                Sleep(20);
            if (stopRequested)
                break;
        }
        std::wstring path;
        {
            MutexHolder hold(lock);
            idle = queue.empty();
            // The path is copied and the lock released before scanning, so AddPath and Collect
            // never wait on a scan.
            if (!idle)
                path = queue.front().path;
        }
        if (idle)
            continue;
        Scan(path);
        // Only now does the entry leave the queue: IsComplete means "scanned completely".
        MutexHolder hold(lock);
        queue.pop_front();
    }
}

void FileListBuilder::Scan(const std::wstring& path)
{
    std::vector<OpenFolder> folders;
    // Kept for LeftOut, which asks the filter about each path relative to the queued one.
    selected = path;
    Enter(path, folders);
    while (!folders.empty()) {
        // Taken afresh on every turn, because Enter may push onto `folders` and move its elements.
        OpenFolder& folder = folders.back();
        bool haveEntry = false;
        // Once stop is requested, no entry is read, so each open folder is closed and popped in
        // turn, and its handle does not stay open.
        if (!stopRequested) {
            haveEntry = folder.entryPending || fileSystem->FindNext(folder.find, folder.entry);
            folder.entryPending = false;
        }
        if (!haveEntry) {
            FindClose(folder.find);
            std::wstring done = std::move(folder.path);
            bool keep = folder.holdsLeftOut;
            folders.pop_back();
            // A kept folder marks its parent too. If C:\A is selected and C:\A\B\x is left out, B
            // and then A are kept instead of being listed.
            if (keep) {
                filter->KeepFolder(done);
                if (!folders.empty())
                    folders.back().holdsLeftOut = true;
                continue;
            }
            // The folder follows everything below it, also when the scan was stopped.
            Found(std::make_unique<FileInfo>(done));
            continue;
        }
        std::wstring name = folder.entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        DWORD attributes = folder.entry.dwFileAttributes;
        // Real folders are opened and listed later, while files and folder links become items
        // unless the filter leaves them out.
        if (IsFolder(attributes) && !IsFolderLink(attributes))
            Enter(JoinPath(folder.path, name), folders);  // may reallocate `folders`
        else if (!filter || !LeftOut(JoinPath(folder.path, name), folders))
            Found(std::make_unique<FileInfo>(folder.path, folder.entry));
    }
}

// Examines one path: a file or a folder link is added at once, a folder is opened for listing.
void FileListBuilder::Enter(const std::wstring& path, std::vector<OpenFolder>& folders)
{
    // For the selected path itself there is no open folder to mark, so LeftOut only answers.
    if (stopRequested || LeftOut(path, folders))
        return;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!fileSystem->GetAttributes(path, data)) {
        LogFailure(L"Log.GetAttributesFailed", path, GetLastError());
        return;
    }
    if (!IsFolder(data.dwFileAttributes) || IsFolderLink(data.dwFileAttributes)) {
        Found(std::make_unique<FileInfo>(path));
        return;
    }
    // entryPending is true because FindFirst already returns the first entry, which must not be
    // skipped by calling FindNext first.
    OpenFolder folder{path, INVALID_HANDLE_VALUE, {}, true, false};
    folder.find = fileSystem->FindFirst(JoinPath(path, L"*.*"), folder.entry);
    // A folder that cannot be listed is logged and then neither added to the list nor kept.
    if (folder.find == INVALID_HANDLE_VALUE) {
        LogFailure(L"Log.DirectoryScanFailed", path, GetLastError());
        return;
    }
    folders.push_back(std::move(folder));
}

bool FileListBuilder::LeftOut(const std::wstring& path, std::vector<OpenFolder>& folders)
{
    // With no filter, nothing is left out.
    if (!filter || !filter->LeaveOut(path, selected))
        return false;
    if (!folders.empty())
        folders.back().holdsLeftOut = true;
    return true;
}

void FileListBuilder::Found(std::unique_ptr<FileInfo> info)
{
    MutexHolder hold(lock);
    found.push_back(std::move(info));
}

void FileListBuilder::LogFailure(const std::wstring& key, const std::wstring& path, DWORD error)
{
    // A path that vanished between listing and examining is logged but not counted, whereas an
    // error such as access denied adds one to scanFailures.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        scanFailures.fetch_add(1);
    TextVariables variables;
    AddSystemError(variables, error);
    (log ? *log : AppLog()).Add(LogCategory::Error, path, key, variables);
}
