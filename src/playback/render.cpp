/*
 * Renders a timeline offline by driving an offline Synth through a NotePlayerSink: the two float
 * channels grow up to each event's sample before that event is sent, then up to the song's length,
 * and after all notes are turned off, on through a tail. writeWav packs such audio behind a
 * 44-byte RIFF header as interleaved little-endian 16-bit stereo. readWav walks the RIFF chunks,
 * takes the format from "fmt " and converts the first "data" chunk back to floats. renderToWav
 * chains rendering and writing and stops at the first error text.
 */
#include "playback/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "playback/notesink.h"

namespace sonaro {

namespace {

void setError(std::string *error, const std::string &text) {
    if (error) *error = text;
}

void put16(std::string &out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string &out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// Little-endian reads; the top byte is widened to uint32_t before its shift so it never shifts
// into an int's sign bit.
uint32_t get32(const unsigned char *p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t get16(const unsigned char *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Clamped to -1…1 and scaled by 32767, so 1.0 gives 32767 and -1.0 gives -32767; 0.5 gives
// 16383.5, which rounds away from zero to 16384.
int16_t toSample(float v) {
    const float scaled = std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    return static_cast<int16_t>(scaled);
}

}  // namespace

Audio renderTimeline(const Timeline &timeline, const RenderOptions &options, std::string *error) {
    Audio audio;
    audio.sampleRate = options.sampleRate;
    SynthOptions synthOptions = Synth::offline();
    synthOptions.soundFontDir = options.soundFontDir;
    synthOptions.sampleRate = options.sampleRate;
    synthOptions.noSoundNotice = [](const std::string &) {};  // the caller is told through error
    Synth synth(synthOptions);
    // Without a SoundFont the audio keeps the requested rate but has no frames.
    if (!synth.hasSoundFont()) {
        setError(error, synth.noSoundReason());
        return audio;
    }
    NotePlayer song(synth);
    NotePlayerSink sink(song);

    // Microseconds to the nearest frame: at 44100 Hz, 1,000,000 µs is frame 44100 and 10 µs is
    // 0.441, which rounds to 0.
    const auto frameOf = [&](long long micros) {
        return static_cast<std::size_t>(std::llround(static_cast<double>(micros) * options.sampleRate / 1e6));
    };
    // A target at or below the current length renders nothing, so events at the same time never
    // rewind the audio.
    const auto renderTo = [&](std::size_t frame) {
        constexpr std::size_t kChunk = 4096;
        while (audio.left.size() < frame) {
            const std::size_t at = audio.left.size();
            const std::size_t n = std::min(kChunk, frame - at);
            audio.left.resize(at + n);
            audio.right.resize(at + n);
            synth.render(audio.left.data() + at, audio.right.data() + at, static_cast<int>(n));
        }
    };

    for (const TimelineEvent &event : timeline.events) {
        // Events with a negative time are clamped to frame 0 and so are sent before any audio is
        // rendered.
        renderTo(frameOf(std::max(0LL, event.time)));
        sendEvent(sink, event);
    }
    renderTo(frameOf(timeline.length()));
    sink.allNotesOff();
    // The tail renders tailSeconds past the song's length after the notes are cut; 1.0 s at 44100
    // Hz adds 44100 frames.
    renderTo(frameOf(timeline.length()) + static_cast<std::size_t>(options.tailSeconds * options.sampleRate));
    return audio;
}

bool writeWav(const std::string &path, const Audio &audio, std::string *error) {
    const uint32_t frames = static_cast<uint32_t>(audio.frames());
    // Four bytes per frame: two channels of two bytes each. The RIFF size, 36 + dataBytes, counts
    // everything after the RIFF chunk's own 8-byte header.
    const uint32_t dataBytes = frames * 4;
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);  // stereo
    put32(out, static_cast<uint32_t>(audio.sampleRate));
    // Byte rate is sampleRate × 4 (176400 at 44100 Hz); the 4 below is the block size of one
    // stereo frame and the 16 the bits per sample.
    put32(out, static_cast<uint32_t>(audio.sampleRate) * 4);
    put16(out, 4);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        put16(out, static_cast<uint16_t>(toSample(audio.left[i])));
        put16(out, static_cast<uint16_t>(toSample(audio.right[i])));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    // Tested after close, so a failed flush is caught as well as a failed open or write.
    if (!file) {
        setError(error, "Could not write " + path + ".");
        return false;
    }
    return true;
}

std::optional<Audio> readWav(const std::string &path, std::string *error) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        setError(error, path + " is not a WAV file.");
        return std::nullopt;
    }
    int channels = 0, bits = 0, format = 0;
    Audio audio;
    // Each chunk is a 4-byte id, a 4-byte size and its body; a size running past the end of the
    // file is cut to the bytes present.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = get32(p + at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
        if (std::memcmp(p + at, "fmt ", 4) == 0 && available >= 16) {
            format = get16(p + body);
            channels = get16(p + body + 2);
            audio.sampleRate = static_cast<int>(get32(p + body + 4));
            bits = get16(p + body + 14);
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            // A "fmt " chunk must come before "data": without one, format is still 0 and the file
            // is refused.
            if (format != 1 || bits != 16 || (channels != 1 && channels != 2)) {
                setError(error, path + ": only 16-bit PCM mono or stereo is read.");
                return std::nullopt;
            }
            // Stereo frame i starts at byte 4·i with the right sample 2 bytes on; for mono,
            // channels - 1 is 0, so both sides read the same sample. A partial frame at the end is
            // dropped.
            const std::size_t frames = available / (2 * channels);
            audio.left.resize(frames);
            audio.right.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                const unsigned char *f = p + body + i * 2 * channels;
                audio.left[i] = static_cast<int16_t>(get16(f)) / 32768.0f;
                audio.right[i] = static_cast<int16_t>(get16(f + 2 * (channels - 1))) / 32768.0f;
            }
            return audio;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one more byte.
        at = body + size + (size & 1);
    }
    setError(error, path + " holds no sound data.");
    return std::nullopt;
}

bool renderToWav(const Timeline &timeline, const std::string &path, const RenderOptions &options,
                 std::string *error) {
    std::string why;
    const Audio audio = renderTimeline(timeline, options, &why);
    if (!why.empty()) {
        setError(error, why);
        return false;
    }
    return writeWav(path, audio, error);
}

}  // namespace sonaro
