/*
 * Records every event a wipe job sends to a test, and runs jobs on the test's own thread. Each
 * handler callback adds one to `delivered` and adds `finishedCount` to `afterFinished`, so every
 * message that follows an OnFinished counts as late. RunJob builds the job, shows it to a
 * fault-injecting io if there is one, and pumps this thread's messages until the handler has seen
 * OnFinished. The job is then destroyed.
 */
#include "JobHarness.h"

#include "FaultInjectingIo.h"

void RecordingHandler::OnProgress(const WipeStateData& state)
{
    delivered += 1;
    afterFinished += finishedCount;
    progress.push_back(state);
    if (onProgress)
        onProgress(state);
    if (progressDelay)
        Sleep(progressDelay);
}

void RecordingHandler::OnFinished(const WipeStateData& state)
{
    delivered += 1;
    afterFinished += finishedCount;
    // This is incremented after `afterFinished` is updated, so the first OnFinished does not count
    // as late, but a second one does.
    finishedCount += 1;
    finalState = state;
}

void RecordingHandler::OnLog(uint8_t category, const std::wstring& path, const std::wstring& messageKey,
                             const TextVariables& variables)
{
    delivered += 1;
    afterFinished += finishedCount;
    (infoApart && category == kLogCategoryInfo ? infos : logs).push_back({category, path, messageKey, variables});
}

void RecordingHandler::OnTargetDeleted(int32_t index)
{
    delivered += 1;
    afterFinished += finishedCount;
    deleted.push_back(index);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        // The subtraction is unsigned, so the elapsed time stays correct when the tick count wraps
        // around.
        if (GetTickCount() - start > timeoutMs)
            return false;
        // Waits at most 5 ms for input, so the loop sleeps instead of spinning while `done()`
        // stays false.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

void RunJob(int32_t method, uint8_t targetType, int32_t rounds, FileList& list, RecordingHandler& handler,
            WipeIo& io, JobSystem& system)
{
    auto* injector = dynamic_cast<FaultInjectingIo*>(&io);
    WiperThread job(method, targetType, rounds, list, handler, io, system);
    if (injector)
        injector->SetJob(&job);
    // Returns once OnFinished has arrived or the pump has timed out. The job is destroyed when
    // this scope ends in both cases.
    PumpUntil([&] { return handler.finishedCount > 0; });
    if (injector)
        injector->SetJob(nullptr);
}

std::vector<std::wstring> Keys(const RecordingHandler& handler)
{
    std::vector<std::wstring> keys;
    for (const LogRecord& record : handler.logs)
        keys.push_back(record.key);
    return keys;
}

std::unique_ptr<FileList> ListOf(const std::vector<std::wstring>& paths)
{
    auto list = std::make_unique<FileList>();
    for (const std::wstring& path : paths)
        list->Add(new FileInfo(path));
    return list;
}

int32_t SectorSize()
{
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceW(L"C:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters) ||
        bytesPerSector == 0)
        return 512;
    return static_cast<int32_t>(bytesPerSector);
}
