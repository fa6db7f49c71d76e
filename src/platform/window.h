// A window of the program: a content area of fixed design size under the menu bar, its controls in
// creation order (later ones lie above earlier ones), lookup by name and index, and edge locks.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPalette>
#include <QSize>
#include <memory>
#include <vector>

#include "platform/control.h"
#include "platform/layoutrecord.h"

namespace sonaro {

class Window : public QMainWindow, public PropertyTarget {
    Q_OBJECT
  public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    // The widget the controls live on; its size is the window's content size.
    QWidget *content() const { return content_; }

    // Adds a control under a name (an array member keeps the index it was constructed with).
    // The window owns it. Returns the control for further steps.
    template <class C>
    C *add(std::unique_ptr<C> c, const QString &name) {
        C *raw = c.get();
        addControl(std::move(c), name);
        return raw;
    }
    void addControl(std::unique_ptr<Control> c, const QString &name);

    // Lookup without regard to case; null when the window has no such control. Of several with
    // the name (and index), the one made first.
    Control *find(const QString &name) const;
    Control *find(const QString &name, std::int32_t index) const;
    template <class C>
    C *findAs(const QString &name, std::int32_t index = kNoIndex) const {
        return dynamic_cast<C *>(index == kNoIndex ? find(name) : find(name, index));
    }
    const std::vector<std::unique_ptr<Control>> &controls() const { return controls_; }

    // Runs every control's Open event once, in creation order.
    void openControls();

    // The size the controls were laid out for; locks keep distances measured at this size.
    QSize designSize() const { return design_; }
    QSize contentSize() const;
    // Content height and width minus the design size.
    QSize sizeDelta() const;
    // Moves every control that names `parentName` as its InitialParent by (dx, dy).
    void moveEnclosed(const QString &parentName, int dx, int dy);

    // A bar shown above the content area (a notice): while it shows, the window is taller by the
    // bar's fixed height and the content keeps its size and its controls their places, so the bar
    // covers none of them. Hidden, the window is as before. The window takes the bar; it is shown
    // and hidden here, and a change of its fixed height takes effect at the next showing.
    void setTopBar(QWidget *bar);
    QWidget *topBar() const { return topBar_; }
    void showTopBar(bool show);

    void setContentSize(int w, int h);
    void setTitle(const QString &t);
    // Esc closes the window wherever the focus is (a window with nothing to cancel: a box to read).
    void setClosesOnEscape(bool on) { closesOnEscape_ = on; }
    QString title() const { return title_; }

    // The colours every window of the program is drawn in, whatever the desktop's theme: the
    // pictures and the captions with a white shadow are made for a light window.
    static QPalette lightPalette();

    // Window record properties.
    std::optional<PropType> propertyType(const QString &lowerName) const override;
    void setPropertyValue(const QString &lowerName, const PropValue &value) override;

  protected:
    // After every change of the content size, once the controls have followed their locks.
    virtual void resized() {}
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A modal window answers the platform's Close Window keys itself: the menu bar that carries
    // the command cannot be used while the window is up. Esc closes a window that asks for it.
    void keyPressEvent(QKeyEvent *event) override;

  private:
    friend class Control;
    // A control now goes by another name: lookups by the new name find it, by the old one not.
    void controlRenamed(Control *c, const QString &before);
    const std::vector<Control *> *named(const QString &name) const;
    void applyConstraints();
    int topBarHeight() const;
    QWidget *content_;
    bool closesOnEscape_ = false;
    QWidget *topBar_ = nullptr;
    int topBarShown_ = 0;  // the height the window has grown by for the bar
    std::vector<std::unique_ptr<Control>> controls_;
    // The controls by case-folded name, each list in creation order: lookups by name are frequent.
    QHash<QString, std::vector<Control *>> byName_;
    QSize design_{0, 0};
    QSize min_{0, 0}, max_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    bool resizeable_ = true;
    bool designFixed_ = false;
    QString title_;
};

}  // namespace sonaro
