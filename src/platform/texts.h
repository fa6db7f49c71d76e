// Texts by key with their English default. Each language has a table of key → text under
// resources/texts ("<language>.tsv": one "key<TAB>text" a line, "#" starts a comment line,
// "\r" is the CR line break, "\t" a tab and "\\" a backslash). A key is looked up in the table of
// the user's language, then in the English table (which words the texts for Linux, such as the
// names of the modifier keys), then the default given in the code is used.
#pragma once

#include <QHash>
#include <QString>

namespace sonaro::texts {

QString lookup(const QString &key, const QString &englishDefault);

// The language in use: the system's ("it" for an Italian desktop) unless set here; "" goes back
// to the system's.
void setLanguage(const QString &language);
QString language();

// Where the tables are read from: the built-in resources (":/texts") unless set here.
void setTableFolder(const QString &folder);

QHash<QString, QString> parseTable(const QByteArray &utf8);

}  // namespace sonaro::texts
