// Sonaro: a composer for ring tones and short songs.
#include "platform/audiooutput.h"
#include "shell/app.h"

int main(int argc, char **argv) {
    // Before any thread starts: the sound libraries read it when a device is opened.
    sonaro::setSoundEnvironment();
    // One Sonaro per user: a second start hands its files to the running one.
    return App::run(argc, argv, {}, App::Instances::OnePerUser);
}
