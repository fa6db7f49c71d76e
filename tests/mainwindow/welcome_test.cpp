// The welcome of a first start: shown once, when there was no preferences file before the start,
// and never again once the start has written one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

TEST(Welcome, OnlyTheFirstStartIsWelcomed) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    sonaro::ScopedScriptedDialogs dialogs;
    for (const bool first : {true, false}) {
        mainWin *w = mainWin::instance();
        EXPECT_EQ(App::startWithPreferences(*w), first);
        delete w;
    }
    mainWin *w = mainWin::instance();
    App::welcome(*w);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].message.startsWith("Hello! New to Sonaro?\r"));
    EXPECT_TRUE(dialogs->messages[0].message.endsWith("\rHave fun!"));
    EXPECT_TRUE(dialogs->messages[0].explanation.isEmpty());
    EXPECT_FALSE(dialogs->messages[0].cancelVisible);
    delete w;
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
