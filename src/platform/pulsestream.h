// A PulseAudio stream of the program's own, for piano keys. FluidSynth's PulseAudio driver asks for
// one block at a time and the server holds one: a key waits for the block being made and then for
// the one held, up to twice the buffer. This stream keeps the same buffer in hand but fills it in
// small blocks, as ALSA's periods do, so a key waits for one small block and the buffer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audiooutput.h"

namespace sonaro {

// Writes `frames` interleaved stereo frames to the device, waiting while it holds all it takes.
// False once the device is gone.
using BlockWriter = std::function<bool(const float *interleaved, int frames)>;

// Renders blocks of a set size on a thread of its own and writes each as it is made, until it is
// destroyed or a write fails. The writer is destroyed after the thread has stopped.
class PumpedStream : public AudioStream {
  public:
    PumpedStream(int blockFrames, AudioRender render, BlockWriter write);
    ~PumpedStream() override;
    PumpedStream(const PumpedStream &) = delete;
    PumpedStream &operator=(const PumpedStream &) = delete;

    // Dead at once when a write failed, and when none has come back for a while (a server that
    // stopped answering).
    bool alive() const override { return !ended_ && heartbeat_.alive(); }

  private:
    void run();

    const int blockFrames_;
    AudioRender render_;
    BlockWriter write_;
    Heartbeat heartbeat_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
};

// A stream on the default PulseAudio sink that holds `buffering`'s frames and is filled one
// period at a time. Null when libpulse-simple cannot be loaded or the server refuses
// the stream.
std::unique_ptr<AudioStream> openPulseStream(double sampleRate, Buffering buffering, AudioRender render);

}  // namespace sonaro
