// Offline rendering: a playback timeline turned into audio with no sound device, sample-timed, and
// the WAV files that hold it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/timeline.h"

namespace sonaro {

struct Audio {
    int sampleRate = 44100;
    std::vector<float> left, right;  // -1…1
    std::size_t frames() const { return left.size(); }
};

struct RenderOptions {
    std::string soundFontDir = "/usr/share/sounds/sf2";
    int sampleRate = 44100;
    double tailSeconds = 1.0;  // kept after the song's end, for the last notes to die away
};

// Every event lands on the sample of its time; FluidSynth starts it with its next 64-sample block.
// Without a SoundFont the result is empty and error says why.
Audio renderTimeline(const Timeline &timeline, const RenderOptions &options = {},
                     std::string *error = nullptr);

// 16-bit PCM stereo.
bool writeWav(const std::string &path, const Audio &audio, std::string *error = nullptr);
// 16-bit PCM, mono or stereo (mono fills both sides).
std::optional<Audio> readWav(const std::string &path, std::string *error = nullptr);

bool renderToWav(const Timeline &timeline, const std::string &path, const RenderOptions &options = {},
                 std::string *error = nullptr);

}  // namespace sonaro
