// What a file job destroys beyond a file's content: its named data streams,
// its size and times, and its name, so that the file system's own records
// tell nothing of what the file was.
#include "engine/Wiperthread.h"

#include "platform/SystemError.h"

namespace {

// 2000-01-01 00:00 UTC: one date for every wiped file, valid on every file system.
constexpr uint64_t kFixedTime = 125911584000000000ull;
// Random names tried for one length before the name is given up as taken.
constexpr int kNameAttempts = 16;

FILETIME FixedTime()
{
    return FILETIME{static_cast<DWORD>(kFixedTime), static_cast<DWORD>(kFixedTime >> 32)};
}

// Device names that no file may take, whatever its folder.
bool IsDeviceName(const std::wstring& name)
{
    if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL")
        return true;
    return name.size() == 4 && (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0) && name[3] >= L'1' &&
           name[3] <= L'9';
}

}  // namespace

WiperThread::StreamSet::~StreamSet()
{
    for (OpenStream& stream : items)
        if (stream.handle != INVALID_HANDLE_VALUE)
            io.Close(stream.handle);
}

bool WiperThread::ListStreams(const std::wstring& path, std::vector<std::wstring>& names, bool goneIsOpenError)
{
    if (io.Streams(path, names))
        return true;
    DWORD error = io.LastError();
    names.clear();
    if (goneIsOpenError && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
        return true;
    PostSystemError(L"Log.StreamListError", error);
    return false;
}

bool WiperThread::OpenStreams(const std::wstring& path, const std::vector<std::wstring>& names, StreamSet& streams)
{
    for (const std::wstring& name : names) {
        OpenStream stream;
        stream.name = name;
        stream.handle = io.Open(path + name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING);
        int64_t size = 0;
        if (stream.handle == INVALID_HANDLE_VALUE || !io.Size(stream.handle, size)) {
            DWORD error = io.LastError();
            if (stream.handle != INVALID_HANDLE_VALUE)
                io.Close(stream.handle);
            TextVariables variables;
            AddSystemError(variables, error);
            variables[L"StreamName"] = name.substr(1);
            PostLog(kLogCategoryError, L"Log.StreamOpenError", variables);
            return false;
        }
        stream.units = (size + unitSize - 1) / unitSize;
        streams.items.push_back(stream);
    }
    return true;
}

bool WiperThread::WipeContents(StreamSet& streams, HANDLE main, int64_t mainUnits)
{
    // The streams were not known when the job's totals were made.
    int64_t streamUnits = 0;
    for (const OpenStream& stream : streams.items)
        streamUnits += stream.units;
    const int64_t streamBytes = static_cast<int64_t>(state.RoundCount) * unitSize * streamUnits;
    state.TotalWrite.Total += streamBytes * wiper->WritePassCount();
    state.TotalRead.Total += streamBytes * wiper->VerifyPassCount();
    const int64_t bytes = static_cast<int64_t>(state.RoundCount) * unitSize * (streamUnits + mainUnits);
    state.TargetWrite.Total = bytes * wiper->WritePassCount();
    state.TargetRead.Total = bytes * wiper->VerifyPassCount();
    for (state.RoundIndex = 0; state.RoundIndex < state.RoundCount; ++state.RoundIndex) {
        for (const OpenStream& stream : streams.items) {
            recordPathSuffix = stream.name;
            bool done = RunRound(stream.handle, stream.units, BlockUnits(512), 0);
            recordPathSuffix.clear();
            if (!done || CheckCancelled())
                return false;
        }
        if (main != INVALID_HANDLE_VALUE && (!RunRound(main, mainUnits, BlockUnits(512), 0) || CheckCancelled()))
            return false;
    }
    state.StreamsWiped += static_cast<int32_t>(streams.items.size());
    return true;
}

void WiperThread::ClearSizeAndTimes(StreamSet& streams, HANDLE main)
{
    DWORD error = ERROR_SUCCESS;
    auto cut = [&](HANDLE handle) {
        if ((!io.Seek(handle, 0) || !io.SetEnd(handle)) && error == ERROR_SUCCESS)
            error = io.LastError() ? io.LastError() : DWORD(ERROR_GEN_FAILURE);
    };
    for (const OpenStream& stream : streams.items)
        cut(stream.handle);
    if (main != INVALID_HANDLE_VALUE) {
        cut(main);
        const FILETIME fixed = FixedTime();
        if (!io.SetTimes(main, fixed, fixed, fixed) && error == ERROR_SUCCESS)
            error = io.LastError() ? io.LastError() : DWORD(ERROR_GEN_FAILURE);
    }
    if (error != ERROR_SUCCESS)
        PostWarning(L"Log.SizeAndTimesNotCleared", error);
    else if (main != INVALID_HANDLE_VALUE)
        state.TracesCleared += 1;
}

void WiperThread::ClearFolderTimes(const std::wstring& path)
{
    // A folder opens only for its attributes and times; a link is opened as itself.
    HANDLE folder = io.Open(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    const FILETIME fixed = FixedTime();
    bool done = folder != INVALID_HANDLE_VALUE && io.SetTimes(folder, fixed, fixed, fixed);
    DWORD error = done ? DWORD(ERROR_SUCCESS) : io.LastError();
    if (folder != INVALID_HANDLE_VALUE)
        io.Close(folder);
    if (!done)
        PostWarning(L"Log.SizeAndTimesNotCleared", error ? error : DWORD(ERROR_GEN_FAILURE));
    else
        state.TracesCleared += 1;
}

std::wstring WiperThread::RandomName(size_t length)
{
    // Capital letters and digits: every file system takes them, and no two
    // differ only in case.
    static const wchar_t kCharacters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::wstring name;
    do {
        name.clear();
        for (size_t i = 0; i < length; ++i) {
            nameRandom ^= nameRandom << 13;
            nameRandom ^= nameRandom >> 17;
            nameRandom ^= nameRandom << 5;
            name += kCharacters[nameRandom % 36];
        }
    } while (IsDeviceName(name));
    return name;
}

std::wstring WiperThread::HideName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= path.size())
        return path;
    const std::wstring folder = path.substr(0, slash + 1);
    std::wstring current = path;
    // The first new name is as long as the old one, so that it takes the old
    // one's place in the file system's records; then ever shorter ones.
    for (size_t length = path.size() - slash - 1;; length = (length + 1) / 2) {
        DWORD error = ERROR_ALREADY_EXISTS;
        bool renamed = false;
        for (int attempt = 0; attempt < kNameAttempts && !renamed; ++attempt) {
            const std::wstring next = folder + RandomName(length);
            renamed = io.Rename(current, next);
            if (renamed) {
                current = next;
            } else {
                error = io.LastError();
                if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
                    break;
            }
        }
        if (!renamed) {
            // An item that is gone has no name to hide; its removal says so.
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                PostWarning(L"Log.NameNotHidden", error ? error : DWORD(ERROR_GEN_FAILURE));
            return current;
        }
        if (length == 1)
            return current;
    }
}

WiperThread::RemoveResult WiperThread::HideAndRemove(const std::wstring& path, bool folder, const wchar_t* failureKey)
{
    const std::wstring current = HideName(path);
    // A cancel while the name was being hidden still keeps the item.
    const bool cancelled = CheckCancelled();
    if (!cancelled) {
        if (folder ? io.RemoveDir(current) : io.Delete(current)) {
            state.NamesHidden += current != path;
            return RemoveResult::Removed;
        }
        PostSystemError(failureKey, io.LastError());
    }
    if (current != path && !io.Rename(current, path)) {
        TextVariables variables;
        AddSystemError(variables, io.LastError());
        variables[L"FileName"] = current;
        PostLog(kLogCategoryError, L"Log.HiddenNameLeft", variables);
    }
    return cancelled ? RemoveResult::Cancelled : RemoveResult::Failed;
}

void WiperThread::PostWarning(const std::wstring& messageKey, DWORD error)
{
    TextVariables variables;
    if (error != ERROR_SUCCESS)
        AddSystemError(variables, error);
    state.WarningCount += 1;
    PostLog(kLogCategoryInfo, messageKey, variables);
}
