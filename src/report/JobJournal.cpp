#include "report/JobJournal.h"

#include "report/JobReport.h"

VolumeFacts ReadVolumeFacts(WipeIo& io, VolumeQueries& volumes, const std::wstring& root)
{
    VolumeFacts facts;
    facts.root = root;
    uint64_t callerFree = 0;
    facts.spaceKnown = io.DiskFreeSpaceEx(root, callerFree, facts.capacity, facts.freeAtStart);
    if (!facts.spaceKnown)
        facts.capacity = facts.freeAtStart = 0;
    facts.informationKnown = volumes.VolumeInformation(root, facts.label, facts.fileSystem, facts.serialNumber);
    if (!facts.informationKnown)
        facts.label.clear(), facts.fileSystem.clear(), facts.serialNumber = 0;
    StorageFacts device;
    if (volumes.Storage(root, device)) {
        facts.deviceModel = DeviceModel(device);
        facts.deviceSerial = device.serialNumber;
    }
    return facts;
}

void JobJournal::Begin(uint8_t type, int32_t methodId, int32_t roundCount)
{
    *this = JobJournal();
    begun = true;
    targetType = type;
    method = methodId;
    rounds = roundCount;
    GetSystemTimeAsFileTime(&start);
}

void JobJournal::SetVolume(const VolumeFacts& facts)
{
    volume = facts;
    hasVolume = true;
}

void JobJournal::Record(Logger& log, LogCategory category, const std::wstring& target, const std::wstring& key,
                        const TextVariables& variables)
{
    LogEntry entry = log.Add(category, target, key, variables);
    JobRecord record{category, target, key, std::move(entry.text), {}};
    // A job of many targets has as many records; only what a step counts keeps its variables.
    if (StepUsesRecord(key))
        record.variables = variables;
    records.push_back(std::move(record));
}

void JobJournal::Keep(LogCategory category, const std::wstring& target, const std::wstring& key,
                      const std::wstring& text)
{
    records.push_back({category, target, key, text, {}});
}

void JobJournal::End(const WipeStateData& state)
{
    final = state;
    ended = true;
    GetSystemTimeAsFileTime(&end);
}
