// The timeline as it was worked out before rows could be held as numbers.
#pragma once

#include "engine/timeline.h"

namespace previous {

Timeline buildTimeline(const ToneData &toneData, int startVelocity, int startInstrument, int currentVelocity);

}  // namespace previous
