// The About box: the program's icon, name, version and owner line, and a link to the maker's
// web page. One at a time, not modal; Esc, File > Close Window or its close box close it.
#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "app/menubar1.h"
#include "mainwindow/layoutbuilder.h"
#include "platform/widgets.h"
#include "platform/window.h"

// The program's version information, from the project version the build was made with.
struct AppVersion {
    int major = 0, minor = 0, bug = 0;
    QString shortVersion;  // "2.1.0"
    QString longVersion;   // "2.1.0, © Owner": the version, a comma, the owner notice
    QString displayName;   // the name the desktop shows for the program

    static AppVersion current();
    // Tests give the program another version; nothing puts the build's back.
    static void setCurrent(std::optional<AppVersion> v);
    // Major, minor and bug joined by points: "2.1.0".
    QString dotted() const;
};

class aboutDialog : public sonaro::Window, public MenuTarget {
    Q_OBJECT
  public:
    // Shows the box, made when none is open, else brought forward; returns at once.
    static aboutDialog *showAbout();
    // The open box, null when there is none.
    static aboutDialog *existing();

    static QString kvVersion();
    static QString kTheUrl();
    // The owner line for a long version string; empty when it has no owner notice to show.
    static QString setCopyright(const QString &longVersion);
    // The name line for the program's display name: ".app" once removed, "&" doubled (the line
    // shows it single).
    static QString nameLine(const QString &displayName);

    sonaro::StaticText *Statics(int i) const {
        return findAs<sonaro::StaticText>(QStringLiteral("Statics"), i);
    }
    sonaro::Canvas *Canvas1() const { return findAs<sonaro::Canvas>(QStringLiteral("Canvas1")); }
    bool runMenuHandler(const QString &handlerName, int index) override;
    static std::vector<sonaro::ControlSpec> layoutSpecs();

  private:
    aboutDialog();
    void Layout();
    void CreateControls();
    void Statics_Open(sonaro::Control &c);
    bool Statics_MouseDown(sonaro::Control &c);
    void Statics_MouseUp(sonaro::Control &c, int x, int y);
    void Statics_MouseEnter(sonaro::Control &c);
    void Statics_MouseExit(sonaro::Control &c);
};
