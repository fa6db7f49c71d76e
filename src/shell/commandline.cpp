/*
 * Turns an argument list into one CommandLine answer, and prints the usage, the version or the
 * error for those answers. readCommandLine lets a parse failure win over everything and help win
 * over version and files. answerCommandLine only prints and picks the exit code, so a caller reads
 * the line first and answers only when the result is not Run.
 */
#include "shell/commandline.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "app/tidbits.h"
#include "shell/version.h"

namespace App {

QString kUsage() {
    return tidbits::text<"App.kUsage">(
        QStringLiteral("Usage: sonaro [OPTION...] [FILE...]\r"
                       "Opens the song FILE (of several, the first) in Sonaro, a composer for ring\r"
                       "tones and short songs. While Sonaro runs already, the files are handed to it\r"
                       "and it comes to the front: no second Sonaro starts.\r\r"
                       "Options:\r"
                       "  -h, --help     show this help and exit\r"
                       "  -v, --version  show the version and exit\r"
                       "  --             end the options: what follows is a FILE, even when it\r"
                       "                 starts with \"-\"\r"));
}

QString kUnknownOption() {
    return tidbits::text<"App.kUnknownOption">(
        QStringLiteral("sonaro: unknown option \"%1\"\rA song whose name starts with \"-\" "
                       "opens after \"--\": sonaro -- %1\r"
                       "\"sonaro --help\" lists the options.\r"));
}

namespace {

// The argument as it was typed, for an option the parser names without its dashes.
QString asTyped(const QStringList &arguments, const QString &name) {
    // Scanning starts at 1 to skip the program name and stops at "--", after which nothing is an
    // option; for "--foo=1" the bare name is "foo", and the whole typed text is returned.
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i) {
        const QString &a = arguments[i];
        const QString bare = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
        if (a.startsWith(QLatin1Char('-')) && bare == name) return a;
    }
    // When no typed argument matches, the name is given with a single dash.
    return QLatin1Char('-') + name;
}

// The texts keep their line breaks as the message boxes want them; a terminal wants new lines.
void put(FILE *to, QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

}  // namespace

CommandLine readCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    // "-help" is --help, and "-x.qo4c" is one unknown option, not six.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    CommandLine line;
    // Unlike process, parse neither prints nor exits, so Help, Version and Wrong reach the caller,
    // which chooses what to show.
    if (!parser.parse(arguments)) {
        line.ask = CommandLine::Ask::Wrong;
        const QStringList unknown = parser.unknownOptionNames();
        // With no unknown option name, the parser's own error text is shown; otherwise the first
        // unknown option, as it was typed, fills the message.
        line.wrong = unknown.isEmpty() ? QStringLiteral("sonaro: ") + parser.errorText() + QLatin1Char('\r')
                                       : kUnknownOption().arg(asTyped(arguments, unknown.first()));
        return line;
    }
    // Help is checked before version, so a line with both asks for help, and any files given with
    // either are dropped.
    if (parser.isSet(help)) {
        line.ask = CommandLine::Ask::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.ask = CommandLine::Ask::Version;
        return line;
    }
    for (const QString &a : parser.positionalArguments())
        // The running Sonaro that may get them works in another folder.
        if (!a.isEmpty()) line.files += QFileInfo(a).absoluteFilePath();
    return line;
}

int answerCommandLine(const CommandLine &line) {
    switch (line.ask) {
        case CommandLine::Ask::Help:
            put(stdout, kUsage());
            return 0;
        case CommandLine::Ask::Version:
            put(stdout, QStringLiteral("Sonaro %1\r").arg(QLatin1String(sonaroversion::kShort)));
            return 0;
        case CommandLine::Ask::Wrong:
            put(stderr, line.wrong);
            return 2;
        case CommandLine::Ask::Run:
            break;
    }
    return 0;
}

}  // namespace App
