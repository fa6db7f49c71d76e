// A program a test started, waited for to its end. Header only.
#pragma once

#include <QProcess>

namespace sonaro {

// Waits at most `ms` for the program to end; one still running then is killed (and waited for),
// so that it never outlives the test. True when it ended by itself.
inline bool endsWithin(QProcess &p, int ms) {
    if (p.waitForFinished(ms)) return true;
    p.kill();
    p.waitForFinished(5000);
    return false;
}

}  // namespace sonaro
