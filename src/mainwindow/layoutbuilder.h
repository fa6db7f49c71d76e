// Builds a window's controls from data: for each control its class, name and index, the picture,
// help tag and caption from named constants, its layout record, and the names of the window's
// handlers for its events. Nothing is placed by hand.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/control.h"
#include "platform/layoutrecord.h"
#include "platform/picture.h"
#include "platform/window.h"

namespace sonaro {

struct ControlSpec {
    const char *cls;  // "Canvas", "StaticText", ..., or an array class of the window ("Label", "can")
    QString name;
    std::int32_t index = kNoIndex;
    std::function<const Picture *()> picture;  // backdrop of a canvas, icon of a bevel button
    std::function<QString()> helpTag;
    std::function<QString()> caption;  // caption or text
    QByteArray record;
    std::vector<std::pair<const char *, const char *>> events;  // event name, handler name
};

using Handler = std::variant<Control::Plain, Control::MouseDownFn, Control::MouseUpFn, Control::KeyDownFn,
                             Control::PaintFn>;
using HandlerTable = QHash<QString, Handler>;
// Makes a control of a class the platform does not know (the window's own classes).
using ExtraFactory = std::function<std::unique_ptr<Control>(const char *cls, QWidget *content)>;

using Events = std::vector<std::pair<const char *, const char *>>;

// A control's spec from its class, name, index, layout record and event bindings.
ControlSpec controlSpec(const char *cls, const char *name, std::int32_t index, QByteArray record,
                        Events events = {});

// The text entries of a record: its font by name ("System", "smallSystem"), its size (0: the
// font's own) and weight, neither italic nor underlined.
RecordWriter withFont(RecordWriter r, const char *family, int size = 0, bool bold = false);

// Creates the controls one after another, in the order given. Returns the names of handlers that
// the table lacks (empty when every binding was made).
QStringList buildControls(Window &w, const std::vector<ControlSpec> &specs, const HandlerTable &handlers,
                          const ExtraFactory &extra = {});

// The framework class a window's array class derives from ("Label" → "StaticText").
std::unique_ptr<Control> makeControl(const char *cls, QWidget *content);

}  // namespace sonaro
