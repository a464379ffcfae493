// The device-control requests reach the seam with the codes and structure
// sizes the system expects.
#include <gtest/gtest.h>

#include "FaultInjectingIo.h"
#include "engine/VolumeControl.h"

namespace {

// Answers every request with success and remembers what it was asked.
class ControlRecorder : public FaultInjectingIo {
public:
    // Records the device, code and both sizes of each request in call order. Only the move and
    // bitmap codes have their inputs copied out, since only their fields are checked below. The
    // output buffer is never written, and `returned` is always 0.
    bool Control(HANDLE device, DWORD code, const void* input, DWORD inputSize, void*, DWORD outputSize,
                 DWORD& returned) override
    {
        requests.push_back({device, code, inputSize, outputSize});
        if (code == FSCTL_MOVE_FILE)
            move = *static_cast<const MOVE_FILE_DATA*>(input);
        if (code == FSCTL_GET_VOLUME_BITMAP)
            startLcn = static_cast<const STARTING_LCN_INPUT_BUFFER*>(input)->StartingLcn.QuadPart;
        returned = 0;
        return true;
    }
    struct Request {
        HANDLE device;
        DWORD code, inputSize, outputSize;
    };
    std::vector<Request> requests;
    // Holds the last move request seen, and stays zero until one arrives.
    MOVE_FILE_DATA move{};
    // Stays -1 until a bitmap request arrives, so a request that was never sent cannot pass the
    // check for 4096.
    int64_t startLcn = -1;
};

TEST(VolumeControl, EachRequestCarriesItsCodeAndStructures)
{
    ControlRecorder io;
    // These handle values are made up. The recorder never passes them on; they only tell volume
    // requests from file requests in the table below.
    HANDLE volume = reinterpret_cast<HANDLE>(0x100), file = reinterpret_cast<HANDLE>(0x200);
    int64_t length = 0;
    DISK_GEOMETRY geometry;
    alignas(8) uint8_t buffer[2048];
    bool more = true;
    DWORD returned = 0;
    EXPECT_TRUE(GetPartitionLength(io, volume, length));
    EXPECT_TRUE(GetDriveGeometry(io, volume, geometry));
    EXPECT_TRUE(DismountVolume(io, volume));
    EXPECT_TRUE(GetVolumeBitmap(io, volume, 4096, reinterpret_cast<VOLUME_BITMAP_BUFFER*>(buffer), 529, more,
                                returned));
    // The recorder succeeds with 0 bytes returned, so a plain success must leave `more` false even
    // though it started true.
    EXPECT_FALSE(more);
    EXPECT_TRUE(GetRetrievalPointers(io, file, reinterpret_cast<RETRIEVAL_POINTERS_BUFFER*>(buffer), 2048, more));
    EXPECT_TRUE(MoveFileClusters(io, volume, file, 0, 12345, 7));
    EXPECT_TRUE(SetFileCompression(io, file, COMPRESSION_FORMAT_NONE));

    struct Expected {
        HANDLE device;
        DWORD code, inputSize, outputSize;
    };
    // There is one row per call above, in the same order. The output sizes 529 and 2048 are the
    // buffer sizes those calls were given.
    const Expected expected[] = {{volume, 0x70048, 0, 144},  {volume, 0x70000, 0, 24}, {volume, 0x90020, 0, 0},
                                 {volume, 0x9006F, 8, 529}, {file, 0x90073, 8, 2048}, {volume, 0x90074, 32, 0},
                                 {file, 0x9C040, 2, 0}};
    ASSERT_EQ(io.requests.size(), std::size(expected));
    for (size_t i = 0; i < io.requests.size(); ++i) {
        EXPECT_EQ(io.requests[i].device, expected[i].device) << i;
        EXPECT_EQ(io.requests[i].code, expected[i].code) << i;
        EXPECT_EQ(io.requests[i].inputSize, expected[i].inputSize) << i;
        EXPECT_EQ(io.requests[i].outputSize, expected[i].outputSize) << i;
    }
    EXPECT_EQ(io.startLcn, 4096);
    EXPECT_EQ(io.move.FileHandle, file);
    EXPECT_EQ(io.move.StartingLcn.QuadPart, 12345);
    EXPECT_EQ(io.move.StartingVcn.QuadPart, 0);
    EXPECT_EQ(io.move.ClusterCount, 7u);
}

// A reply that did not fit is still an answer.
TEST(VolumeControl, MoreDataIsAnAnswerWithMoreToCome)
{
    FaultInjectingIo io;  // over the real system, but the call is failed before it
    // The first Control call fails with ERROR_MORE_DATA and the second with
    // ERROR_INVALID_FUNCTION, so neither reaches the invalid handle.
    io.Fail(IoCall::Control, 1, ERROR_MORE_DATA);
    io.Fail(IoCall::Control, 2, ERROR_INVALID_FUNCTION);
    alignas(8) uint8_t buffer[64];
    bool more = false;
    DWORD returned = 0;
    auto* bitmap = reinterpret_cast<VOLUME_BITMAP_BUFFER*>(buffer);
    EXPECT_TRUE(GetVolumeBitmap(io, INVALID_HANDLE_VALUE, 0, bitmap, sizeof(buffer), more, returned));
    EXPECT_TRUE(more);
    // Any other failure counts as a failure, and it clears the `more` that the previous call left
    // true.
    EXPECT_FALSE(GetVolumeBitmap(io, INVALID_HANDLE_VALUE, 0, bitmap, sizeof(buffer), more, returned));
    EXPECT_FALSE(more);
}

}  // namespace
