#include "platform/fluidlib.h"

#include <dlfcn.h>

#include <cctype>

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
        if (auto *set = reinterpret_cast<void (*)(void (*)(const char *))>(dlsym(library, name)))
            set(quietJack);
}

struct Loaded {
    Api api;
    bool ok = false;
    Failure failure;
};

Loaded load() {
    Loaded l;
    void *library = dlopen(SONARO_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (const char *e = dlerror()) l.failure.error = e;
        return l;
    }
#define SONARO_FLUID_RESOLVE(name)                                           \
    l.api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!l.api.name) {                                                       \
        l.failure.lacks = #name;                                             \
        return l;                                                            \
    }
    SONARO_FLUID_FUNCTIONS(SONARO_FLUID_RESOLVE)
#undef SONARO_FLUID_RESOLVE
    quietenSoundLibraries(library);
    l.ok = true;
    return l;
}

// Kept to the very end, never destroyed: the threads that open and close devices may still be in
// the library while the program's statics go.
const Loaded &loaded() {
    static const Loaded *l = new Loaded(load());
    return *l;
}

// Debian and Ubuntu name a library's package after its file: libfluidsynth.so.3 is in
// libfluidsynth3 (and a name that ends in a digit takes a hyphen before the version).
std::string package() {
    const std::string file = SONARO_FLUIDSYNTH_SONAME;
    const std::size_t so = file.find(".so.");
    if (so == std::string::npos) return file;
    std::string name = file.substr(0, so);
    if (std::isdigit(static_cast<unsigned char>(name.back()))) name += '-';
    return name + file.substr(so + 4);
}

}  // namespace

const Api *api(Failure *failure) {
    if (!loaded().ok && failure) *failure = loaded().failure;
    return loaded().ok ? &loaded().api : nullptr;
}

std::string english(const Failure &f) {
    const std::string library = SONARO_FLUIDSYNTH_SONAME;
    if (!f.lacks.empty())
        return "There is no sound: the sound library " + library + " lacks " + f.lacks + ".";
    return "There is no sound: the FluidSynth library " + library + " could not be loaded" +
           (f.error.empty() ? "" : " (" + f.error + ")") +
           ". Install FluidSynth (on Debian or Ubuntu, the package " + package() +
           "), then start Sonaro again.";
}

QString shown(const Failure &f) {
    const QString library = QStringLiteral(SONARO_FLUIDSYNTH_SONAME);
    if (!f.lacks.empty())
        return texts::text<"Synth.kLibraryLacks">(
                   QStringLiteral("There is no sound: the sound library %1 lacks %2."))
            .arg(library, QString::fromStdString(f.lacks));
    const QString error =
        f.error.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(f.error));
    return texts::text<"Synth.kNoLibrary">(
               QStringLiteral("There is no sound: the FluidSynth library %1 could not be loaded%2. Install "
                              "FluidSynth (on Debian or Ubuntu, the package %3), then start Sonaro again."))
        .arg(library, error, QString::fromStdString(package()));
}

}  // namespace sonaro::fluid
