// The file types that dialogs, drops and new files name: "Prefs", "text", "applic", "audyM",
// "audyW". On Linux a type is matched by its extension; the Mac codes are kept as data.
#pragma once

#include <QString>
#include <QStringList>

namespace FileTypes {

struct FileType {
    QString Name, Extensions, MacType, MacCreator;
    bool registered = false;
};

// Makes and registers the five types; running it again changes nothing.
void init();

inline FileType *pPrefs = nullptr;
inline FileType *pText = nullptr;
inline FileType *pApplic = nullptr;
inline FileType *pAudyM = nullptr;
inline FileType *pAudyW = nullptr;

// A registered type by its name; null for a name that is not registered.
const FileType *byName(const QString &name);
// A Qt file-dialog filter for names joined by ";" ("audyM;audyW").
QString dialogFilter(const QString &names);
// Whether a file's name matches one of the types named (joined by ";").
bool matches(const QString &fileName, const QString &names);

}  // namespace FileTypes
