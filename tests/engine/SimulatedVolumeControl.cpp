// The device-control requests of the simulated volume, answered with the
// structures and errors of the real ones.
#include "SimulatedVolume.h"
#include "engine/VolumeControl.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>

using Lock = std::lock_guard<std::recursive_mutex>;

// Every request is counted per code before anything else, even one with a bad handle, so faults
// fire by ordinal. For example, FailControl(FSCTL_MOVE_FILE, 2, error) fails only the second move
// request; with `persistent` it fails the third and every later one too.
bool SimulatedVolume::Control(HANDLE device, DWORD code, const void* input, DWORD inputSize, void* output,
                              DWORD outputSize, DWORD& returned)
{
    Lock lock(mutex);
    returned = 0;
    int number = ++controlCounts[code];
    for (const ControlFault& fault : controlFaults)
        if (fault.code == code && (fault.nth == number || (fault.persistent && number > fault.nth)))
            return Fail(fault.error);
    OpenHandle* open = Find(device);
    if (!open)
        return Fail(ERROR_INVALID_HANDLE);
    // Handles opened on the raw device get the disk and volume requests; any other handle gets the
    // per-file requests.
    return open->volume ? ControlVolume(*open, code, input, inputSize, output, outputSize, returned)
                        : ControlFile(*open, code, input, inputSize, output, outputSize, returned);
}

bool SimulatedVolume::ControlFile(OpenHandle& open, DWORD code, const void* input, DWORD inputSize, void* output,
                                  DWORD outputSize, DWORD& returned)
{
    File& file = files[open.name];
    switch (code) {
    // Malformed requests are counted too. Only turning compression off succeeds; any other format
    // is refused.
    case FSCTL_SET_COMPRESSION:
        compressionRequests += 1;
        if (inputSize != sizeof(USHORT) || !input)
            return Fail(ERROR_INVALID_PARAMETER);
        return *static_cast<const USHORT*>(input) == COMPRESSION_FORMAT_NONE ? true : Fail(ERROR_INVALID_PARAMETER);
    case FSCTL_GET_RETRIEVAL_POINTERS:
        return RetrievalPointers(file, input, inputSize, output, outputSize, returned);
    case FSCTL_FILE_LEVEL_TRIM:
        return Trim(open, file, input, inputSize, output, outputSize, returned);
    default:
        return Fail(ERROR_INVALID_FUNCTION);
    }
}

bool SimulatedVolume::ControlVolume(OpenHandle&, DWORD code, const void* input, DWORD inputSize, void* output,
                                    DWORD outputSize, DWORD& returned)
{
    switch (code) {
    // The partition is reported starting at 1 MiB (1 << 20 = 1048576 bytes). The MBR fields are
    // filled only for MBR, because they share storage with the GPT fields.
    case IOCTL_DISK_GET_PARTITION_INFO_EX: {
        if (outputSize < sizeof(PARTITION_INFORMATION_EX))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        PARTITION_INFORMATION_EX partition{};
        partition.PartitionStyle = gpt ? PARTITION_STYLE_GPT : PARTITION_STYLE_MBR;
        partition.StartingOffset.QuadPart = 1 << 20;
        partition.PartitionLength.QuadPart = partitionLength;
        partition.PartitionNumber = 1;
        if (!gpt) {
            partition.Mbr.PartitionType = PARTITION_IFS;
            partition.Mbr.RecognizedPartition = TRUE;
        }
        std::memcpy(output, &partition, sizeof(partition));
        returned = sizeof(partition);
        return true;
    }
    // As on a real GPT disk, the older request is refused there. Otherwise it reports the same
    // offset and length as the newer one.
    case IOCTL_DISK_GET_PARTITION_INFO: {
        if (gpt)
            return Fail(ERROR_INVALID_FUNCTION);
        if (outputSize < sizeof(PARTITION_INFORMATION))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        PARTITION_INFORMATION partition{};
        partition.StartingOffset.QuadPart = 1 << 20;
        partition.PartitionLength.QuadPart = partitionLength;
        partition.PartitionNumber = 1;
        partition.PartitionType = PARTITION_IFS;
        partition.RecognizedPartition = TRUE;
        std::memcpy(output, &partition, sizeof(partition));
        returned = sizeof(partition);
        return true;
    }
    case IOCTL_DISK_GET_DRIVE_GEOMETRY: {
        if (outputSize < sizeof(DISK_GEOMETRY))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        DISK_GEOMETRY geometry{};
        geometry.MediaType = FixedMedia;
        geometry.TracksPerCylinder = 255;
        geometry.SectorsPerTrack = 63;
        geometry.BytesPerSector = geometrySectorSize;
        // For example, a partitionLength of 8589934592 with 512-byte sectors gives 16777216
        // sectors, divided by 255 * 63 = 16065 that is 1044 cylinders. A zero sector size yields 0
        // instead of dividing by zero.
        geometry.Cylinders.QuadPart = geometrySectorSize ? partitionLength / geometrySectorSize / (255 * 63) : 0;
        std::memcpy(output, &geometry, sizeof(geometry));
        returned = sizeof(geometry);
        return true;
    }
    case IOCTL_STORAGE_QUERY_PROPERTY: {
        if (!input || inputSize < sizeof(STORAGE_PROPERTY_QUERY))
            return Fail(ERROR_INVALID_PARAMETER);
        // Only the trim property is answered. Version and Size both carry the descriptor's size.
        if (static_cast<const STORAGE_PROPERTY_QUERY*>(input)->PropertyId != StorageDeviceTrimProperty)
            return Fail(ERROR_INVALID_FUNCTION);
        if (outputSize < sizeof(DEVICE_TRIM_DESCRIPTOR))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        DEVICE_TRIM_DESCRIPTOR trim{};
        trim.Version = trim.Size = sizeof(trim);
        trim.TrimEnabled = trimSupported;
        std::memcpy(output, &trim, sizeof(trim));
        returned = sizeof(trim);
        return true;
    }
    case FSCTL_DISMOUNT_VOLUME:
        if (dismountError)
            return Fail(dismountError);
        dismounted = true;
        return true;
    case FSCTL_GET_VOLUME_BITMAP:
        return Bitmap(input, inputSize, output, outputSize, returned);
    case FSCTL_MOVE_FILE:
        return MoveFile(input, inputSize);
    default:
        return Fail(ERROR_INVALID_FUNCTION);
    }
}

// The bitmap is served from the rounded-down start. For example, with totalClusters 100 and
// StartingLcn 13: start becomes 8, BitmapSize is 92 clusters and needed is (92 + 7) / 8 = 12
// bytes. With room for only 4 bytes, 4 are copied and ERROR_MORE_DATA is returned, and the caller
// continues from cluster 8 + 32 = 40.
bool SimulatedVolume::Bitmap(const void* input, DWORD inputSize, void* output, DWORD outputSize, DWORD& returned)
{
    constexpr DWORD header = offsetof(VOLUME_BITMAP_BUFFER, Buffer);
    if (!input || inputSize < sizeof(STARTING_LCN_INPUT_BUFFER))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!output || outputSize < header)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    int64_t start = static_cast<const STARTING_LCN_INPUT_BUFFER*>(input)->StartingLcn.QuadPart;
    if (start < 0 || start >= totalClusters)
        return Fail(ERROR_INVALID_PARAMETER);
    EnsureBitmap();
    // Rounding happens after the range check, so a start that is already valid may move down but
    // never below 0.
    start -= start % bitmapRounding;
    int64_t remaining = totalClusters - start;
    size_t needed = static_cast<size_t>((remaining + 7) / 8);
    size_t copied = std::min<size_t>(needed, outputSize - header);
    auto* reply = static_cast<VOLUME_BITMAP_BUFFER*>(output);
    reply->StartingLcn.QuadPart = start;
    reply->BitmapSize.QuadPart = remaining;
    std::memcpy(reply->Buffer, bitmap.data() + start / 8, copied);
    returned = header + static_cast<DWORD>(copied);
    // On ERROR_MORE_DATA the partial reply and `returned` are still filled in, so the caller can
    // consume the page before asking for the next.
    return copied < needed ? Fail(ERROR_MORE_DATA) : true;
}

// The extents are walked while their virtual clusters are summed. Extents that end at or before
// StartingVcn are skipped, and the first one reported is cut at StartingVcn. For example, with
// extents {100,4} and {200,3} and StartingVcn 2, the reply has StartingVcn 2, then Lcn 102 with
// NextVcn 4, then Lcn 200 with NextVcn 7.
bool SimulatedVolume::RetrievalPointers(const File& file, const void* input, DWORD inputSize, void* output,
                                        DWORD outputSize, DWORD& returned)
{
    constexpr DWORD header = offsetof(RETRIEVAL_POINTERS_BUFFER, Extents);
    if (!input || inputSize < sizeof(STARTING_VCN_INPUT_BUFFER))
        return Fail(ERROR_INVALID_PARAMETER);
    // The full structure includes one extent entry, so `room` is at least 1.
    if (!output || outputSize < sizeof(RETRIEVAL_POINTERS_BUFFER))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    int64_t startVcn = static_cast<const STARTING_VCN_INPUT_BUFFER*>(input)->StartingVcn.QuadPart;
    auto* reply = static_cast<RETRIEVAL_POINTERS_BUFFER*>(output);
    size_t room = (outputSize - header) / sizeof(reply->Extents[0]);
    int64_t vcn = 0;
    size_t count = 0;
    bool first = true;
    for (const Extent& extent : file.extents) {
        int64_t next = vcn + extent.Clusters;
        if (next > startVcn) {
            // When the reply is full, it keeps the extents gathered so far and fails with
            // ERROR_MORE_DATA. The caller resumes at the last NextVcn.
            if (count == room) {
                reply->ExtentCount = static_cast<DWORD>(count);
                returned = header + static_cast<DWORD>(count * sizeof(reply->Extents[0]));
                return Fail(ERROR_MORE_DATA);
            }
            int64_t skip = first ? std::max<int64_t>(0, startVcn - vcn) : 0;
            if (first)
                reply->StartingVcn.QuadPart = vcn + skip;
            first = false;
            reply->Extents[count].NextVcn.QuadPart = next;
            reply->Extents[count].Lcn.QuadPart = extent.StartCluster + skip;
            ++count;
        }
        vcn = next;
    }
    // A start at or past the file's last cluster, or a file with no clusters, yields
    // ERROR_HANDLE_EOF.
    if (count == 0)
        return Fail(ERROR_HANDLE_EOF);
    reply->ExtentCount = static_cast<DWORD>(count);
    returned = header + static_cast<DWORD>(count * sizeof(reply->Extents[0]));
    return true;
}

// beforeMove runs, and the move is recorded as not moved, before any validation. So Moves() also
// lists requests that are later rejected, ignored or refused.
bool SimulatedVolume::MoveFile(const void* input, DWORD inputSize)
{
    if (!input || inputSize < sizeof(MOVE_FILE_DATA))
        return Fail(ERROR_INVALID_PARAMETER);
    const auto& request = *static_cast<const MOVE_FILE_DATA*>(input);
    if (beforeMove)
        beforeMove();
    int64_t vcn = request.StartingVcn.QuadPart, lcn = request.StartingLcn.QuadPart;
    int64_t count = request.ClusterCount;
    moves.push_back({lcn, count, false});
    File* file = FileOf(request.FileHandle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    if (vcn < 0 || count <= 0 || vcn + count > Clusters(*file) || lcn < 0 || lcn + count > totalClusters)
        return Fail(ERROR_INVALID_PARAMETER);
    // Rules are checked in the order they were added. An ignore rule whose start equals the
    // destination returns success with nothing moved, ahead of any later refusal. A refusal with
    // `times` 0 is used up; a negative `times` never counts down.
    for (MoveRule& rule : moveRules) {
        if (rule.ignore) {
            if (rule.start == lcn)
                return true;
            continue;
        }
        // This is a half-open overlap test. For example, a rule covering [100, 110) and a move to
        // [108, 112) overlap, because 108 < 110 and 100 < 112.
        if (rule.times != 0 && lcn < rule.start + rule.count && rule.start < lcn + count) {
            if (rule.times > 0)
                rule.times -= 1;
            return Fail(rule.error);
        }
    }
    // The clusters that move, in virtual order.
    std::vector<int64_t> owned;
    for (const Extent& extent : file->extents)
        for (int64_t c = extent.StartCluster; c < extent.StartCluster + extent.Clusters; ++c)
            owned.push_back(c);
    // `owned` lists the file's clusters by virtual cluster number. The destination may overlap the
    // clusters this move frees, as in a slide, but any other cluster in use is refused.
    std::set<int64_t> leaving(owned.begin() + vcn, owned.begin() + vcn + count);
    for (int64_t c = lcn; c < lcn + count; ++c)
        if (InUse(c) && !leaving.count(c))
            return Fail(ERROR_ACCESS_DENIED);
    // The data moves with the clusters.
    std::vector<uint8_t> data(static_cast<size_t>(count) * clusterSize);
    // All source data is read before anything is marked or written, so a destination overlapping
    // the source cannot overwrite bytes that are still to be copied.
    for (int64_t i = 0; i < count; ++i)
        image.Read(static_cast<uint64_t>(owned[vcn + i]) * clusterSize, data.data() + i * clusterSize, clusterSize);
    // Leaving clusters are freed before the destination is marked. A cluster that both leaves and
    // receives data therefore ends in use; the reverse order would free it.
    for (int64_t c : leaving)
        Mark(c, false);
    for (int64_t i = 0; i < count; ++i) {
        Mark(lcn + i, true);
        owned[vcn + i] = lcn + i;
    }
    // Only the destination is written; the clusters left behind keep their old bytes in the image.
    image.Write(static_cast<uint64_t>(lcn) * clusterSize, data.data(), data.size(), false);
    file->extents = Merge(owned);
    moves.back().moved = true;
    return true;
}

// Every range is checked and mapped before any is recorded, so one bad range records nothing.
bool SimulatedVolume::Trim(OpenHandle& open, const File& file, const void* input, DWORD inputSize, void* output,
                           DWORD outputSize, DWORD& returned)
{
    constexpr DWORD header = offsetof(FILE_LEVEL_TRIM, Ranges);
    if (!trimSupported)
        return Fail(ERROR_NOT_SUPPORTED);
    if (!(open.access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    const auto* request = static_cast<const FILE_LEVEL_TRIM*>(input);
    // Short-circuiting reads NumRanges only after input is known to be non-null and to hold the
    // header.
    if (!input || inputSize < header || inputSize < header + request->NumRanges * sizeof(FILE_LEVEL_TRIM_RANGE))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::pair<int64_t, int64_t>> pieces;
    for (DWORD i = 0; i < request->NumRanges; ++i) {
        const FILE_LEVEL_TRIM_RANGE& range = request->Ranges[i];
        // A range must be whole clusters within the file's allocation. For example, with 4096-byte
        // clusters, offset 8192 and length 4096 is file cluster 2; if MapRange places it at volume
        // byte 409600, trims gets {100, 1}.
        if (range.Offset % clusterSize != 0 || range.Length % clusterSize != 0 ||
            !MapRange(file, static_cast<int64_t>(range.Offset), static_cast<int64_t>(range.Length), pieces))
            return Fail(ERROR_INVALID_PARAMETER);
    }
    for (const auto& [offset, length] : pieces)
        trims.push_back({offset / clusterSize, length / clusterSize});
    // The output is optional. It is filled only when it is large enough, and it reports every
    // range as processed.
    if (output && outputSize >= sizeof(FILE_LEVEL_TRIM_OUTPUT)) {
        static_cast<FILE_LEVEL_TRIM_OUTPUT*>(output)->NumRangesProcessed = request->NumRanges;
        returned = sizeof(FILE_LEVEL_TRIM_OUTPUT);
    }
    return true;
}
