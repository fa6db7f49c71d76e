// The stream that renders small blocks on a thread of its own and writes each to the device: what
// the synthesizer is handed, what reaches the device, and how the stream ends. The device is a
// writer that keeps what it is given.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pulsestream.h"
#include "support/waitfor.h"

namespace {

using sonaro::PumpedStream;

// What the fake device was given, and what the render callback saw.
struct Device {
    std::mutex mutex;
    std::vector<float> written;  // interleaved, as the device takes it
    std::vector<int> writes;     // frames in each write
    int renders = 0;
    bool handedDirtyBuffers = false;
    bool wrongShape = false;
    int failAtWrite = -1;  // the write that fails, counted from 0; -1: none does
};

// Each block carries its number: left frame i is n + i / 1000, right its negative.
sonaro::AudioRender counting(const std::shared_ptr<Device> &device) {
    return [device](sonaro::AudioClock::time_point, int frames, int nfx, float *fx[], int nout, float *out[]) {
        std::lock_guard lock(device->mutex);
        if (nout != 2 || nfx != 0 || fx != nullptr) device->wrongShape = true;
        const float n = static_cast<float>(device->renders++);
        for (int i = 0; i < frames; ++i) {
            if (out[0][i] != 0.0f || out[1][i] != 0.0f) device->handedDirtyBuffers = true;
            out[0][i] += n + i / 1000.0f;
            out[1][i] -= n + i / 1000.0f;
        }
        return 0;
    };
}

// Takes a block a millisecond, as a device that plays it would, rather than as fast as it comes.
sonaro::BlockWriter keeping(const std::shared_ptr<Device> &device) {
    return [device](const float *interleaved, int frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(device->mutex);
        if (static_cast<int>(device->writes.size()) == device->failAtWrite) return false;
        device->writes.push_back(frames);
        device->written.insert(device->written.end(), interleaved, interleaved + 2 * frames);
        return true;
    };
}

int writes(Device &device) {
    std::lock_guard lock(device.mutex);
    return static_cast<int>(device.writes.size());
}

TEST(PumpedStream, WritesEachBlockInOrderInterleavedFromBuffersRenderedFromSilence) {
    auto device = std::make_shared<Device>();
    {
        PumpedStream stream(256, counting(device), keeping(device));
        ASSERT_EVENTUALLY(writes(*device) >= 4);
        EXPECT_TRUE(stream.alive());
    }
    std::lock_guard lock(device->mutex);
    EXPECT_FALSE(device->wrongShape);
    EXPECT_FALSE(device->handedDirtyBuffers);  // the synthesizer adds to them: they start silent
    ASSERT_GE(device->writes.size(), 4u);
    for (std::size_t n = 0; n < device->writes.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(device->writes[n], 256);
        for (int i : {0, 1, 255}) {
            const float expected = static_cast<float>(n) + i / 1000.0f;
            EXPECT_FLOAT_EQ(device->written[2 * (256 * n + i)], expected);
            EXPECT_FLOAT_EQ(device->written[2 * (256 * n + i) + 1], -expected);
        }
    }
}

TEST(PumpedStream, AFailedWriteEndsTheStreamAndNothingMoreIsRendered) {
    auto device = std::make_shared<Device>();
    device->failAtWrite = 3;
    PumpedStream stream(64, counting(device), keeping(device));
    ASSERT_EVENTUALLY(!stream.alive());
    std::lock_guard lock(device->mutex);
    EXPECT_EQ(device->writes.size(), 3u);
    EXPECT_EQ(device->renders, 4);  // the block whose write failed, and no other
}

TEST(PumpedStream, StopsWhenDestroyedAndLetsItsDeviceGoOnlyThen) {
    auto device = std::make_shared<Device>();
    std::weak_ptr<Device> held = device;
    auto stream = std::make_unique<PumpedStream>(64, counting(device), keeping(device));
    device.reset();
    ASSERT_EVENTUALLY(writes(*held.lock()) >= 2);
    stream.reset();
    // The thread has stopped, and the render callback and the writer, the only ones that held the
    // device, are gone with it.
    EXPECT_TRUE(held.expired());
}

}  // namespace
