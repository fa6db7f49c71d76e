/*
 * Turns a list of control specs into controls on a window and collects what could not be made or
 * bound. buildControls makes each control through the extra factory or makeControl, adds it to the
 * window, then sets its picture, help tag, caption, layout record and handlers. A failure is noted
 * in the returned list and the build goes on with the next step or spec.
 */
#include "mainwindow/layoutbuilder.h"

#include <cstring>

#include "platform/modetimer.h"
#include "platform/widgets.h"

namespace sonaro {

ControlSpec controlSpec(const char *cls, const char *name, std::int32_t index, QByteArray record,
                        Events events) {
    ControlSpec s;
    s.cls = cls;
    s.name = QString::fromLatin1(name);
    s.index = index;
    s.record = std::move(record);
    s.events = std::move(events);
    return s;
}

RecordWriter withFont(RecordWriter r, const char *family, int size, bool bold) {
    // Italic and underline are always written false, whatever the family.
    r.s("TextFont", QString::fromLatin1(family)).i("TextSize", size).b("Bold", bold).b("Italic", false);
    r.b("Underline", false);
    return r;
}

std::unique_ptr<Control> makeControl(const char *cls, QWidget *content) {
    // Exact, case-sensitive match on the class name; an unknown class gives nullptr so
    // buildControls can report it.
    const auto is = [cls](const char *c) { return std::strcmp(cls, c) == 0; };
    if (is("StaticText")) return std::make_unique<StaticText>(content);
    if (is("EditField")) return std::make_unique<EditField>(content);
    if (is("PopupMenu")) return std::make_unique<PopupMenu>(content);
    if (is("Slider")) return std::make_unique<Slider>(content);
    if (is("CheckBox")) return std::make_unique<CheckBox>(content);
    if (is("RadioButton")) return std::make_unique<RadioButton>(content);
    if (is("BevelButton")) return std::make_unique<BevelButton>(content);
    if (is("PushButton")) return std::make_unique<PushButton>(content);
    if (is("GroupBox")) return std::make_unique<GroupBox>(content);
    if (is("Canvas")) return std::make_unique<Canvas>(content);
    if (is("Rectangle")) return std::make_unique<Rectangle>(content);
    if (is("Timer")) return std::make_unique<ModeTimer>(content);
    return nullptr;
}

QStringList buildControls(Window &w, const std::vector<ControlSpec> &specs, const HandlerTable &handlers,
                          const ExtraFactory &extra) {
    QStringList missing;
    for (const ControlSpec &s : specs) {
        // 1-3: make the control of its class and construct it with its index.
        std::unique_ptr<Control> made = extra ? extra(s.cls, w.content()) : nullptr;
        // The extra factory is asked first, so it can supply a class the platform also knows;
        // makeControl is tried only when it declines.
        if (!made) made = makeControl(s.cls, w.content());
        // A class neither factory makes is noted, and the rest of its spec is skipped.
        if (!made) {
            missing << QStringLiteral("class %1").arg(QLatin1String(s.cls));
            continue;
        }
        made->setIndex(s.index);
        // 4: add it under its name; 5: from here on it is reached by a fresh lookup.
        w.addControl(std::move(made), s.name);
        // made was moved into the window, so the control is reached again through find.
        Control *c = w.find(s.name, s.index);
        // 6: picture; 7: help tag, then caption or text.
        if (s.picture) {
            // A picture goes only to a Canvas or a BevelButton; for other classes it is not used.
            if (auto *cv = dynamic_cast<Canvas *>(c))
                cv->setBackdrop(s.picture());
            else if (auto *bb = dynamic_cast<BevelButton *>(c))
                bb->setIcon(s.picture());
        }
        if (s.helpTag) c->setHelpTag(s.helpTag());
        if (s.caption) {
            const QString t = s.caption();
            // StaticText takes the caption as its text; other controls get it as their "caption"
            // property.
            if (auto *st = dynamic_cast<StaticText *>(c))
                st->setText(t);
            else
                c->setPropertyValue(QStringLiteral("caption"), t);
        }
        // 8: the layout record.
        if (applyRecord(*c, s.record) != RecordError::None)
            missing << QStringLiteral("record of %1").arg(c->qualifiedName());
        // 9: the handlers, by name.
        for (const auto &[event, handlerName] : s.events) {
            const auto it = handlers.find(QLatin1String(handlerName));
            // Besides absent handlers, the list also names missing classes, failed records and
            // failed installs, each with its own wording.
            if (it == handlers.end()) {
                missing << QLatin1String(handlerName);
                continue;
            }
            // The visit passes install the function in whichever type the handler holds.
            const bool ok =
                std::visit([&](const auto &fn) { return c->install(QLatin1String(event), fn); }, *it);
            if (!ok) missing << QStringLiteral("%1 on %2").arg(QLatin1String(event), c->qualifiedName());
        }
    }
    // Empty only when every control was made, its record applied and each handler installed.
    return missing;
}

}  // namespace sonaro
