#include "platform/fluidlib.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/texts.h"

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
    // The parts of `why`: the function the library lacks, or what the loader said.
    std::string lacks, error;
};

Loaded load() {
    Loaded l;
    void *library = dlopen(SONARO_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *e = dlerror();
        l.why = "the sound library " SONARO_FLUIDSYNTH_SONAME " could not be loaded";
        if (e) l.error = e;
        if (e) l.why += std::string(" (") + e + ")";
        return l;
    }
#define SONARO_FLUID_RESOLVE(name)                                                                 \
    l.api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                       \
    if (!l.api.name) {                                                                             \
        l.why = "the sound library " SONARO_FLUIDSYNTH_SONAME " lacks " #name;                     \
        l.lacks = #name;                                                                           \
        return l;                                                                                  \
    }
    SONARO_FLUID_FUNCTIONS(SONARO_FLUID_RESOLVE)
#undef SONARO_FLUID_RESOLVE
    quietenSoundLibraries(library);
    l.ok = true;
    return l;
}

}  // namespace

namespace {
const Loaded &loaded() {
    static const Loaded l = load();
    return l;
}
}  // namespace

const Api *api(std::string *why) {
    if (!loaded().ok && why) *why = loaded().why;
    return loaded().ok ? &loaded().api : nullptr;
}

QString unusable() {
    const Loaded &l = loaded();
    if (l.ok) return {};
    const QString library = QStringLiteral(SONARO_FLUIDSYNTH_SONAME);
    if (!l.lacks.empty())
        return texts::text<"Synth.kLibraryLacks">(QStringLiteral("There is no sound: the sound library %1 lacks %2."))
            .arg(library, QString::fromStdString(l.lacks));
    const QString error = l.error.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(l.error));
    return texts::text<"Synth.kNoLibrary">(QStringLiteral("There is no sound: the sound library %1 could not be loaded%2."))
        .arg(library, error);
}

}  // namespace sonaro::fluid
