// The application's own menu commands: the items that act whatever window is in front (the help
// page, the about box, the update check). The menu bar asks them after the front window. Each
// window that such an item opens registers its handler here when it comes into the program.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

#include "app/menubar1.h"

class AppCommands : public MenuTarget {
  public:
    using Handler = std::function<bool(int index)>;

    // Becomes the application's menu target; the destructor gives the place up again.
    AppCommands();
    ~AppCommands() override;
    AppCommands(const AppCommands &) = delete;
    AppCommands &operator=(const AppCommands &) = delete;

    // The handler of an item by its handler name ("_appleM_Action"). A name given twice is a
    // wiring fault and throws.
    void add(const QString &handlerName, Handler handler);
    bool has(const QString &handlerName) const { return handlers_.contains(handlerName); }

    bool runMenuHandler(const QString &handlerName, int index) override;

  private:
    QHash<QString, Handler> handlers_;
    MenuTarget *previous_ = nullptr;
};
