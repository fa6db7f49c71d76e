#include "platform/pulsestream.h"

#include <dlfcn.h>
#include <pulse/simple.h>

#include <algorithm>
#include <system_error>

namespace sonaro {

PumpedStream::PumpedStream(int blockFrames, AudioRender render, BlockWriter write)
    : blockFrames_(blockFrames), render_(std::move(render)), write_(std::move(write)) {
    thread_ = std::thread([this] { run(); });
}

PumpedStream::~PumpedStream() {
    stop_ = true;
    thread_.join();
}

void PumpedStream::run() {
    std::vector<float> left(blockFrames_), right(blockFrames_), interleaved(2 * blockFrames_);
    float *out[2] = {left.data(), right.data()};
    while (!stop_) {
        const AudioClock::time_point now = AudioClock::now();
        heartbeat_.beat(now);
        // The synthesizer adds its voices to what the buffers hold.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        render_(now, blockFrames_, 0, nullptr, 2, out);
        for (int i = 0; i < blockFrames_; ++i) {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        if (!write_(interleaved.data(), blockFrames_)) {
            ended_ = true;
            return;
        }
    }
}

namespace {

// libpulse-simple, looked up by name as FluidSynth is (it loads it too): start-up needs none of it.
struct PulseSimple {
    decltype(&::pa_simple_new) open = nullptr;
    decltype(&::pa_simple_write) write = nullptr;
    decltype(&::pa_simple_free) close = nullptr;
};

const PulseSimple *pulseSimple() {
    static const PulseSimple *const api = []() -> const PulseSimple * {
        void *library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        auto *p = new PulseSimple;
        p->open = reinterpret_cast<decltype(&::pa_simple_new)>(dlsym(library, "pa_simple_new"));
        p->write = reinterpret_cast<decltype(&::pa_simple_write)>(dlsym(library, "pa_simple_write"));
        p->close = reinterpret_cast<decltype(&::pa_simple_free)>(dlsym(library, "pa_simple_free"));
        if (p->open && p->write && p->close) return p;
        delete p;
        return nullptr;
    }();
    return api;
}

}  // namespace

std::unique_ptr<AudioStream> openPulseStream(double sampleRate, Buffering buffering, AudioRender render) {
    const PulseSimple *pa = pulseSimple();
    if (!pa) return nullptr;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(sampleRate), 2};
    const auto bytes = [](int frames) { return static_cast<uint32_t>(frames * 2 * sizeof(float)); };
    // The server keeps all the device holds in hand (its own latency included) and asks for more
    // a block at a time; how much it stores beyond that and when it starts are its own choice.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = bytes(buffering.heldFrames);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = bytes(buffering.periodFrames);
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple *device =
        pa->open(nullptr, "Sonaro", PA_STREAM_PLAYBACK, nullptr, "Piano keys", &spec, nullptr, &attr, &error);
    if (!device) return nullptr;
    std::shared_ptr<pa_simple> held(device, pa->close);
    auto write = [pa, held, bytes](const float *interleaved, int frames) {
        int error = 0;
        return pa->write(held.get(), interleaved, bytes(frames), &error) >= 0;
    };
    try {
        return std::make_unique<PumpedStream>(buffering.periodFrames, std::move(render), std::move(write));
    } catch (const std::system_error &) {
        return nullptr;  // no thread to be had: no device either
    }
}

}  // namespace sonaro
