// Sonaro: a composer for ring tones and short songs.
#include "shell/app.h"

int main(int argc, char **argv) {
    // One Sonaro per user: a second start hands its files to the running one.
    return App::run(argc, argv, {}, App::Instances::OnePerUser);
}
