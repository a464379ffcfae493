#pragma once
// The device-control requests of volume and free-space jobs, each a thin
// DeviceIoControl through the job's WipeIo with the structures of
// <winioctl.h>. Every one returns false with the thread's last error set.
#include <windows.h>
#include <winioctl.h>
#include <cstdint>
#include "engine/WipeIo.h"

// The length of the volume's partition in bytes. Asked with the request that
// knows GPT disks (IOCTL_DISK_GET_PARTITION_INFO_EX); only where that is not
// supported, with the older one, which answers for MBR disks alone.
bool GetPartitionLength(WipeIo& io, HANDLE volume, int64_t& length);
bool GetDriveGeometry(WipeIo& io, HANDLE volume, DISK_GEOMETRY& geometry);
bool DismountVolume(WipeIo& io, HANDLE volume);

// The allocation bitmap from `startCluster` on into `output` (the system
// rounds the start down to a multiple of 8). With ERROR_MORE_DATA the reply
// is valid but the rest of the volume did not fit: the call then succeeds
// with `more` set. `returned` is the size of the reply in bytes.
bool GetVolumeBitmap(WipeIo& io, HANDLE volume, int64_t startCluster, VOLUME_BITMAP_BUFFER* output,
                     DWORD outputSize, bool& more, DWORD& returned);

// Where the data of `file` lies, from virtual cluster 0 on. As with the
// bitmap, ERROR_MORE_DATA (more extents than fit) succeeds with `more` set.
bool GetRetrievalPointers(WipeIo& io, HANDLE file, RETRIEVAL_POINTERS_BUFFER* output, DWORD outputSize,
                          bool& more);

// Moves `clusters` clusters of `file` from virtual cluster `startVcn` to
// logical cluster `startLcn` of the volume.
bool MoveFileClusters(WipeIo& io, HANDLE volume, HANDLE file, int64_t startVcn, int64_t startLcn, DWORD clusters);

// File-level trim (Windows 8 and later); the toolchain's headers lack it.
#ifndef FSCTL_FILE_LEVEL_TRIM
#define FSCTL_FILE_LEVEL_TRIM CTL_CODE(FILE_DEVICE_FILE_SYSTEM, 130, METHOD_BUFFERED, FILE_WRITE_DATA)
struct FILE_LEVEL_TRIM_RANGE {
    DWORDLONG Offset;
    DWORDLONG Length;
};
struct FILE_LEVEL_TRIM {
    DWORD Key;
    DWORD NumRanges;
    FILE_LEVEL_TRIM_RANGE Ranges[1];
};
struct FILE_LEVEL_TRIM_OUTPUT {
    DWORD NumRangesProcessed;
};
#endif

// Whether the device under the open volume supports trim
// (IOCTL_STORAGE_QUERY_PROPERTY). False when the device cannot tell.
bool QueryTrimSupport(WipeIo& io, HANDLE volume, bool& supported);

// Tells the drive that `length` bytes of `file` from `offset` on hold nothing
// it needs to keep (FSCTL_FILE_LEVEL_TRIM).
bool TrimFileRange(WipeIo& io, HANDLE file, uint64_t offset, uint64_t length);

// FSCTL_SET_COMPRESSION with a COMPRESSION_FORMAT_ value.
bool SetFileCompression(WipeIo& io, HANDLE file, USHORT format);
