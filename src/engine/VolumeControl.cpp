/*
 * Each request here is one WipeIo::Control call whose input structure from <winioctl.h> is filled
 * from the arguments, with success returned as a bool. The functions share no state and can be
 * called in any order. The bitmap and retrieval-pointer requests read WipeIo::LastError right
 * after a failed call, and they treat ERROR_MORE_DATA as a partial reply rather than a failure.
 */
#include "engine/VolumeControl.h"

bool GetPartitionLength(WipeIo& io, HANDLE volume, int64_t& length)
{
    DWORD returned = 0;
    PARTITION_INFORMATION_EX extended{};
    // The extended request goes first. When it fails, its error is dropped, so a caller that sees
    // false gets the older request's error.
    if (io.Control(volume, IOCTL_DISK_GET_PARTITION_INFO_EX, nullptr, 0, &extended, sizeof(extended), returned)) {
        length = extended.PartitionLength.QuadPart;
        return true;
    }
    PARTITION_INFORMATION partition{};
    if (!io.Control(volume, IOCTL_DISK_GET_PARTITION_INFO, nullptr, 0, &partition, sizeof(partition), returned))
        return false;
    length = partition.PartitionLength.QuadPart;
    return true;
}

bool GetDriveGeometry(WipeIo& io, HANDLE volume, DISK_GEOMETRY& geometry)
{
    DWORD returned = 0;
    return io.Control(volume, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof(geometry), returned);
}

bool DismountVolume(WipeIo& io, HANDLE volume)
{
    DWORD returned = 0;
    return io.Control(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, returned);
}

bool GetVolumeBitmap(WipeIo& io, HANDLE volume, int64_t startCluster, VOLUME_BITMAP_BUFFER* output,
                     DWORD outputSize, bool& more, DWORD& returned)
{
    STARTING_LCN_INPUT_BUFFER input{};
    input.StartingLcn.QuadPart = startCluster;
    // `more` is cleared before the call so that a hard failure never leaves a true from an earlier
    // call.
    more = false;
    if (io.Control(volume, FSCTL_GET_VOLUME_BITMAP, &input, sizeof(input), output, outputSize, returned))
        return true;
    // Only ERROR_MORE_DATA turns a failed call into success. Any other error returns false with
    // `more` false.
    more = io.LastError() == ERROR_MORE_DATA;
    return more;
}

bool GetRetrievalPointers(WipeIo& io, HANDLE file, RETRIEVAL_POINTERS_BUFFER* output, DWORD outputSize,
                          bool& more)
{
    STARTING_VCN_INPUT_BUFFER input{};
    // The listing always starts at virtual cluster 0, whatever an earlier call returned.
    input.StartingVcn.QuadPart = 0;
    // Unlike GetVolumeBitmap, the reply size stays local; the caller reads the extent count from
    // `output` itself.
    DWORD returned = 0;
    more = false;
    if (io.Control(file, FSCTL_GET_RETRIEVAL_POINTERS, &input, sizeof(input), output, outputSize, returned))
        return true;
    more = io.LastError() == ERROR_MORE_DATA;
    return more;
}

bool MoveFileClusters(WipeIo& io, HANDLE volume, HANDLE file, int64_t startVcn, int64_t startLcn, DWORD clusters)
{
    MOVE_FILE_DATA input{};
    input.FileHandle = file;
    input.StartingVcn.QuadPart = startVcn;
    input.StartingLcn.QuadPart = startLcn;
    input.ClusterCount = clusters;
    DWORD returned = 0;
    // The request goes to the volume handle, with the file named inside MOVE_FILE_DATA, and no
    // output is expected.
    return io.Control(volume, FSCTL_MOVE_FILE, &input, sizeof(input), nullptr, 0, returned);
}

bool SetFileCompression(WipeIo& io, HANDLE file, USHORT format)
{
    DWORD returned = 0;
    // The two-byte `format` is the whole input buffer.
    return io.Control(file, FSCTL_SET_COMPRESSION, &format, sizeof(format), nullptr, 0, returned);
}

bool QueryTrimSupport(WipeIo& io, HANDLE volume, bool& supported)
{
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceTrimProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_TRIM_DESCRIPTOR trim{};
    DWORD returned = 0;
    supported = false;
    // A reply shorter than DEVICE_TRIM_DESCRIPTOR counts as a failure, so TrimEnabled is never
    // read from a partial reply and `supported` stays false.
    if (!io.Control(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &trim, sizeof(trim), returned) ||
        returned < sizeof(trim))
        return false;
    supported = trim.TrimEnabled != FALSE;
    return true;
}

bool TrimFileRange(WipeIo& io, HANDLE file, uint64_t offset, uint64_t length)
{
    FILE_LEVEL_TRIM input{};
    // FILE_LEVEL_TRIM has room for a single range, so each call sends exactly one.
    input.NumRanges = 1;
    input.Ranges[0].Offset = offset;
    input.Ranges[0].Length = length;
    // The count of processed ranges is received but not passed on; success rests on the call
    // alone.
    FILE_LEVEL_TRIM_OUTPUT output{};
    DWORD returned = 0;
    return io.Control(file, FSCTL_FILE_LEVEL_TRIM, &input, sizeof(input), &output, sizeof(output), returned);
}
