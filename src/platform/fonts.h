// The interface fonts "System" and "smallSystem" and the mapping of a control's font settings.
// Sizes in the layouts are the classic 72-dpi points, so one point is one pixel here.
#pragma once

#include <QFont>
#include <QString>
#include <thread>

namespace sonaro::fonts {

// Reading the system's font configuration is the slowest step of showing the first window; this
// starts it on a helper thread at start-up, while the application object and the pictures are
// made, and waits for it before the first window is built. Nothing else runs on that thread.
class WarmUp {
  public:
    WarmUp();
    ~WarmUp() { wait(); }
    WarmUp(const WarmUp &) = delete;
    WarmUp &operator=(const WarmUp &) = delete;
    void wait();

  private:
    std::thread thread_;
};

// Pixel size of "System" at its standard size; "smallSystem" is two smaller.
inline constexpr int kSystemPixels = 12;
inline constexpr int kSmallSystemPixels = 10;

QFont systemFont();
QFont smallSystemFont();

// The font of a control: TextFont ("System", "smallSystem" in any case, or a family name),
// TextSize (0 is the font's standard size) and the three styles.
QFont controlFont(const QString &family, int size, bool bold, bool italic, bool underline);

}  // namespace sonaro::fonts
