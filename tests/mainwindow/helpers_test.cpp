// findAudacity looks on the PATH.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "mainwindow/mainwin.h"

namespace {

TEST(MainWinHelpers, FindAudacityGivesTheProgramOnThePathOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray oldPath = qgetenv("PATH");
    // PATH holds only the empty temporary folder, so an audacity installed on the machine cannot
    // be found and the first check expects an empty string.
    qputenv("PATH", dir.path().toLocal8Bit());
    mainWin *w = mainWin::instance();
    EXPECT_EQ(w->findAudacity(), QString());
    QFile exe(dir.filePath("audacity"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.close();
    EXPECT_EQ(w->findAudacity(), QString());  // not executable: not a program
    // Owner execute permission makes the script a program, and findAudacity then gives its full
    // path in the folder.
    exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(w->findAudacity(), dir.filePath("audacity"));
    qputenv("PATH", oldPath);
    delete w;
}

}  // namespace

