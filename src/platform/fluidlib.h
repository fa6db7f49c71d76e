// FluidSynth, opened when the first synthesizer is made rather than when the program starts: the
// library and the forty it pulls in (sound servers, audio codecs) would otherwise be loaded and
// linked before the first window, which needs none of them.
#pragma once

#include <fluidsynth.h>

#include <QString>
#include <string>

namespace sonaro::fluid {

#define SONARO_FLUID_FUNCTIONS(X)   \
    X(new_fluid_settings)           \
    X(delete_fluid_settings)        \
    X(fluid_settings_setnum)        \
    X(fluid_settings_setint)        \
    X(fluid_settings_setstr)        \
    X(new_fluid_synth)              \
    X(delete_fluid_synth)           \
    X(fluid_synth_sfload)           \
    X(fluid_set_log_function)       \
    X(new_fluid_audio_driver2)      \
    X(delete_fluid_audio_driver)    \
    X(fluid_synth_set_channel_type) \
    X(fluid_synth_program_select)   \
    X(fluid_synth_noteon)           \
    X(fluid_synth_noteoff)          \
    X(fluid_synth_all_notes_off)    \
    X(fluid_synth_all_sounds_off)   \
    X(fluid_synth_write_float)      \
    X(fluid_synth_process)          \
    X(fluid_synth_get_active_voice_count)

// The functions the program calls, by their own names.
struct Api {
#define SONARO_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    SONARO_FLUID_FUNCTIONS(SONARO_FLUID_POINTER)
#undef SONARO_FLUID_POINTER
};

// Why the library cannot be used: what the loader said when it could not be loaded, or the
// function it lacks.
struct Failure {
    std::string error;
    std::string lacks;
};

// Opens the library on the first call (from any thread; later calls wait for it and share the
// result) and keeps it to the end. Null when it cannot be opened; `failure` then says why. The
// sound libraries it brings print nothing of their own on the terminal: their errors reach us
// through FluidSynth's reasons, and the program says why there is no sound in one line of its own.
const Api *api(Failure *failure = nullptr);

// What the user is told about a failure, in English for the log and in the user's language. A
// library that is missing is to be installed, so it names the package that has it; a sound server
// would not help.
std::string english(const Failure &failure);
QString shown(const Failure &failure);

}  // namespace sonaro::fluid
