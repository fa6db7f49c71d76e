// The stream that renders small blocks on a thread of its own and writes each to the device: what
// the synthesizer is handed, what reaches the device, and how the stream ends. The device is a
// writer that keeps what it is given and, once it holds what it has room for, waits as a real one
// does until it is told to go on or that it has gone.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/pulsestream.h"
#include "support/waitfor.h"

namespace {

using sonaro::PumpedStream;

struct Device {
    std::mutex mutex;
    std::condition_variable changed;
    int room = 0;       // the writes it takes before it waits
    bool gone = false;  // every write from now on fails
    std::vector<float> written;  // interleaved, as the device takes it
    std::vector<int> writes;     // frames in each write
    int renders = 0;
    bool handedDirtyBuffers = false;
    bool wrongShape = false;

    int writeCount() {
        std::lock_guard lock(mutex);
        return static_cast<int>(writes.size());
    }
    void change(int newRoom, bool nowGone) {
        {
            std::lock_guard lock(mutex);
            room = newRoom;
            gone = nowGone;
        }
        changed.notify_all();
    }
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

sonaro::BlockWriter keeping(const std::shared_ptr<Device> &device) {
    return [device](const float *interleaved, int frames) {
        std::unique_lock lock(device->mutex);
        device->changed.wait(lock, [&] { return device->gone || static_cast<int>(device->writes.size()) < device->room; });
        if (device->gone) return false;
        device->writes.push_back(frames);
        device->written.insert(device->written.end(), interleaved, interleaved + 2 * frames);
        return true;
    };
}

TEST(PumpedStream, WritesEachBlockInOrderInterleavedFromBuffersRenderedFromSilence) {
    auto device = std::make_shared<Device>();
    device->room = 4;
    PumpedStream stream(256, counting(device), keeping(device));
    ASSERT_EVENTUALLY(device->writeCount() == 4);
    EXPECT_TRUE(stream.alive());
    {
        std::lock_guard lock(device->mutex);
        EXPECT_FALSE(device->wrongShape);
        EXPECT_FALSE(device->handedDirtyBuffers);  // the synthesizer adds to them: they start silent
        for (std::size_t n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(device->writes[n], 256);
            for (int i : {0, 1, 255}) {
                const float expected = static_cast<float>(n) + i / 1000.0f;
                EXPECT_FLOAT_EQ(device->written[2 * (256 * n + i)], expected);
                EXPECT_FLOAT_EQ(device->written[2 * (256 * n + i) + 1], -expected);
            }
        }
    }
    device->change(4, true);  // lets the waiting write go, so that the stream can stop
}

TEST(PumpedStream, AFailedWriteEndsTheStreamAndNothingMoreIsRendered) {
    auto device = std::make_shared<Device>();
    std::weak_ptr<Device> held = device;
    device->room = 3;
    auto stream = std::make_unique<PumpedStream>(64, counting(device), keeping(device));
    ASSERT_EVENTUALLY(device->writeCount() == 3);
    device->change(3, true);  // the server went away
    ASSERT_EVENTUALLY(!stream->alive());
    {
        std::lock_guard lock(device->mutex);
        EXPECT_EQ(device->writes.size(), 3u);
        EXPECT_EQ(device->renders, 4);  // the block whose write failed, and no other
    }
    // Freed, it lets go of the render callback and the device.
    device.reset();
    stream.reset();
    EXPECT_TRUE(held.expired());
}

TEST(PumpedStream, AWriteThatNeverComesBackMakesTheStreamDead) {
    auto device = std::make_shared<Device>();
    device->room = 2;
    PumpedStream stream(64, counting(device), keeping(device));
    ASSERT_EVENTUALLY(device->writeCount() == 2);
    // A server that stopped answering: the third write waits on.
    ASSERT_EVENTUALLY(!stream.alive());
    device->change(2, true);
}

}  // namespace
