// Sonaro: a composer for ring tones and short songs.
#include "shell/app.h"

int main(int argc, char **argv) {
    return App::run(argc, argv);
}
