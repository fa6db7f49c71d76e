#include "platform/fluidlib.h"

#include <dlfcn.h>

#include <mutex>

namespace sonaro::fluid {

namespace {

// ALSA writes every failure of its configuration (no card, no default device) to stderr unless a
// handler takes it; ours keeps it, like JACK's and SDL's chatter, out of the terminal.
extern "C" void quietAlsa(const char *, int, const char *, int, const char *, ...) {}
extern "C" void quietJack(const char *) {}

void quietenSoundLibraries(void *library) {
    // Looked up through FluidSynth, which loads them: the program links none of them itself.
    using AlsaHandler = void (*)(const char *, int, const char *, int, const char *, ...);
    if (auto *set = reinterpret_cast<int (*)(AlsaHandler)>(dlsym(library, "snd_lib_error_set_handler")))
        set(quietAlsa);
    for (const char *name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto *set = reinterpret_cast<void (*)(void (*)(const char *))>(dlsym(library, name))) set(quietJack);
}

struct Loaded {
    Api api;
    bool ok = false;
    std::string why;
};

Loaded load() {
    Loaded l;
    void *library = dlopen(SONARO_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *e = dlerror();
        l.why = "the sound library " SONARO_FLUIDSYNTH_SONAME " could not be loaded";
        if (e) l.why += std::string(" (") + e + ")";
        return l;
    }
#define SONARO_FLUID_RESOLVE(name)                                                                 \
    l.api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                       \
    if (!l.api.name) {                                                                             \
        l.why = "the sound library " SONARO_FLUIDSYNTH_SONAME " lacks " #name;                     \
        return l;                                                                                  \
    }
    SONARO_FLUID_FUNCTIONS(SONARO_FLUID_RESOLVE)
#undef SONARO_FLUID_RESOLVE
    quietenSoundLibraries(library);
    l.ok = true;
    return l;
}

}  // namespace

const Api *api(std::string *why) {
    static const Loaded loaded = load();
    if (!loaded.ok && why) *why = loaded.why;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace sonaro::fluid
