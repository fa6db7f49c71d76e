// The song parser as it stood before its rows were kept as numbers: the same fields as the
// player's, with the rows as text.
#pragma once

#include <string>
#include <vector>

#include "engine/mplayer.h"

namespace previous {

struct Player {
    int baseOctave = 5;
    int baseDuration = 4;
    int tempo = 120;
    ToneData toneData;
    std::vector<int> keyboardKey;
    std::vector<std::string> chordboardkey;
    ParseStatus lastStatus = ParseStatus::Ok;
    std::string badMember;
    int badToken = 0;

    bool setRingToneText(const std::string &songText, ParseHost *host = nullptr);
};

}  // namespace previous
