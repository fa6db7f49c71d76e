// closeTutorial finds the tutorial among the open windows; findAudacity looks on the PATH.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "mainwindow/mainwin.h"

// Stands in for the tutorial window: the helper knows it by its class.
class tutorialWin : public QWidget {
    Q_OBJECT
};

namespace {

TEST(MainWinHelpers, CloseTutorialClosesOnlyTheTutorial) {
    mainWin *w = mainWin::instance();
    QWidget other;
    other.show();
    tutorialWin tutorial;
    tutorial.show();
    w->closeTutorial();
    EXPECT_FALSE(tutorial.isVisible());
    EXPECT_TRUE(other.isVisible());
    w->closeTutorial();  // none open: nothing happens
    EXPECT_TRUE(other.isVisible());
    delete w;
}

TEST(MainWinHelpers, FindAudacityGivesTheProgramOnThePathOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    mainWin *w = mainWin::instance();
    EXPECT_EQ(w->findAudacity(), QString());
    QFile exe(dir.filePath("audacity"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.close();
    EXPECT_EQ(w->findAudacity(), QString());  // not executable: not a program
    exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(w->findAudacity(), dir.filePath("audacity"));
    qputenv("PATH", oldPath);
    delete w;
}

}  // namespace

#include "helpers_test.moc"
