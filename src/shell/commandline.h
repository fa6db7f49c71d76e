// What Sonaro is asked on its command line: song files to open, or only its usage or version.
// Read before anything else starts, so that --help, --version and a wrong option open no window,
// make no sound and leave a running Sonaro alone.
#pragma once

#include <QString>
#include <QStringList>

namespace App {

struct CommandLine {
    enum class Ask { Run, Help, Version, Wrong };
    Ask ask = Ask::Run;
    QStringList files;  // for Run: the song files, as absolute paths
    QString wrong;      // for Wrong: what is wrong with the line
};

// Reads a command line (the program's name first): -h/--help, -v/--version, and song files; "--"
// ends the options, so that a file whose name starts with "-" can be named after it.
CommandLine readCommandLine(const QStringList &arguments);

// Says what was asked for on the terminal (the usage or version on stdout, a wrong line on stderr)
// and gives the exit code: 0, or 2 for a wrong line. Nothing for Run.
int answerCommandLine(const CommandLine &line);

QString kUsage();
QString kUnknownOption();

}  // namespace App
