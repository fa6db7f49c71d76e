/*
 * Holds named menu handlers and, while it lives, is the application's menu target; its destructor
 * puts back the target it replaced.
 */
#include "shell/appcommands.h"

#include <stdexcept>

AppCommands::AppCommands() : previous_(applicationMenuTarget()) {
    setApplicationMenuTarget(this);
}

AppCommands::~AppCommands() {
    // The old target is put back only while this is still the target, so a target set after this
    // one is not overwritten.
    if (applicationMenuTarget() == this) setApplicationMenuTarget(previous_);
}

void AppCommands::add(const QString &handlerName, Handler handler) {
    if (handlers_.contains(handlerName))
        throw std::logic_error("two application handlers for " + handlerName.toStdString());
    handlers_.insert(handlerName, std::move(handler));
}

bool AppCommands::runMenuHandler(const QString &handlerName, int index) {
    const auto it = handlers_.constFind(handlerName);
    return it != handlers_.constEnd() && (*it)(index);
}
