// The steps a job takes beyond the passes of its method, each a line of the
// report made from the job's final state, its targets' outcomes or its
// records. A step the engine gains (names hidden, streams wiped) is one more
// entry: a counter of the state, or a record key in kRecordSteps.
#include <cwchar>

#include "report/JobReport.h"

namespace {

// Records that make a step line: the record's key, the line's caption, and
// the variable that gives its number (summed over the job's records) or its
// text (one line per record); with neither, the number of such records.
struct RecordStep {
    const wchar_t* recordKey;
    const wchar_t* captionKey;
    const wchar_t* countVariable;
    const wchar_t* detailVariable;
};

const RecordStep kRecordSteps[] = {
    {L"Log.FreeSpaceClustersSkipped", L"Report.StepClustersSkipped", L"ClusterCount", nullptr},
    {L"Log.TempFileDeleteError", L"Report.StepTempFileLeft", nullptr, L"FileName"},
    {L"Log.NameNotHidden", L"Report.StepNamesNotHidden", nullptr, nullptr},
    {L"Log.HardLinkKept", L"Report.StepHardLinksKept", nullptr, nullptr},
    {L"Log.CompressedFileWarning", L"Report.StepCompressedFiles", nullptr, nullptr},
    {L"Log.EncryptedFileWarning", L"Report.StepEncryptedFiles", nullptr, nullptr},
    {L"Log.TempFolderDeleteError", L"Report.StepTempFolderLeft", nullptr, L"FolderName"},
};

bool Started(uint8_t outcome) { return outcome == OutcomeDestroyed || outcome == OutcomeKept; }

}  // namespace

bool StepUsesRecord(const std::wstring& key)
{
    // A step that only counts its records needs none of their variables.
    for (const RecordStep& step : kRecordSteps)
        if (key == step.recordKey)
            return step.countVariable || step.detailVariable;
    return false;
}

std::vector<ReportStep> JobSteps(const JobJournal& journal, const std::vector<ReportRow>& rows)
{
    std::vector<ReportStep> steps;
    const WipeStateData& final = journal.Final();
    bool files = false, folders = false, passesBegan = false;
    for (const ReportRow& row : rows) {
        (row.isFile ? files : folders) = true;
        passesBegan = passesBegan || Started(row.outcome);
    }
    switch (journal.TargetType()) {
    case TargetFiles:
        if (files)
            steps.push_back({L"Report.StepFilesDeleted", final.FileDeletions, {}});
        if (folders)
            steps.push_back({L"Report.StepFoldersRemoved", final.DirDeletions, {}});
        // What the file system's own records could still tell, taken away.
        for (auto [captionKey, count] : {std::pair{L"Report.StepNamesHidden", final.NamesHidden},
                                         std::pair{L"Report.StepStreamsWiped", final.StreamsWiped},
                                         std::pair{L"Report.StepTracesCleared", final.TracesCleared}})
            if (count > 0)
                steps.push_back({captionKey, count, {}});
        break;
    case TargetVolume:
        // The engine writes a volume only after the file system let go of it.
        if (passesBegan)
            steps.push_back({L"Report.StepDismounted", -1, {}});
        break;
    default:
        if (!passesBegan)
            break;
        // The way the free space was covered, what of it, and the file records.
        if (final.Way == WayPlacement)
            steps.push_back({L"Report.StepTempFilesPlaced", -1, {}});
        else if (final.Way == WayFill)
            steps.push_back({L"Report.StepFilled", -1, {}});
        steps.push_back({L"Report.StepCovered", final.Coverage.Current, {}, true});
        steps.push_back({L"Report.StepCoveragePercent", CoveragePercent(final.Coverage), {}});
        steps.push_back({L"Report.StepRecordsReused", final.RecordsReused, {}});
        break;
    }
    for (const RecordStep& source : kRecordSteps) {
        ReportStep counted{source.captionKey, 0, {}};
        bool any = false;
        for (const JobRecord& record : journal.Records()) {
            if (record.key != source.recordKey)
                continue;
            any = true;
            if (source.detailVariable) {
                auto found = record.variables.find(source.detailVariable);
                steps.push_back({source.captionKey, -1, found != record.variables.end() ? found->second : record.text});
            } else if (!source.countVariable) {
                counted.count += 1;
            } else if (auto found = record.variables.find(source.countVariable); found != record.variables.end()) {
                counted.count += std::wcstoll(found->second.c_str(), nullptr, 10);
            }
        }
        if (any && !source.detailVariable)
            steps.push_back(counted);
    }
    return steps;
}
