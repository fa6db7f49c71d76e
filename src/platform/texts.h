// Texts by key with their English default. Each language has a table of key → text under
// resources/texts ("<language>.tsv": one "key<TAB>text" a line, "#" starts a comment line,
// "\r" is the CR line break, "\t" a tab and "\\" a backslash). A key is looked up in the table of
// the user's language, then in the English table (which words the texts for Linux, such as the
// names of the modifier keys), then the default given in the code is used.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace sonaro::texts {

QString lookup(const QString &key, const QString &englishDefault);

// A key written where its text is used: text<"mainWin.kInsBar">(english) looks it up as lookup()
// does, and names the key in the list of the program's texts before the program starts, whether or
// not the text is ever shown, so that the tables can be held against what the program asks for.
template <std::size_t N>
struct Key {
    char chars[N]{};
    consteval Key(const char (&key)[N]) { std::copy_n(key, N, chars); }
    std::string_view view() const { return {chars, N - 1}; }
};

void enroll(std::string_view key);
// Every key of the program that text<> looks up, sorted, each once.
QStringList enrolled();

template <Key K>
struct Enrolled {
    inline static const bool done = (enroll(K.view()), true);
};

template <Key K>
QString text(const QString &englishDefault) {
    static_cast<void>(Enrolled<K>::done);
    return lookup(QLatin1StringView(K.view().data(), qsizetype(K.view().size())), englishDefault);
}

// The language in use: the system's ("it" for an Italian desktop) unless set here; "" goes back
// to the system's.
void setLanguage(const QString &language);
QString language();

// Where the tables are read from: the built-in resources (":/texts") unless set here.
void setTableFolder(const QString &folder);

// Qt's own texts (the buttons and labels of its open, save and colour dialogs, the context menu of
// a text field) in the language in use, from the catalogue that Qt installs for it. Nothing is read
// while the program's own texts are English: only a language with a table of its own gets Qt's
// catalogue. Called once the application exists; a later call replaces what an earlier one
// installed. True when a catalogue is in use.
bool installToolkitTexts();

QHash<QString, QString> parseTable(const QByteArray &utf8);

}  // namespace sonaro::texts
