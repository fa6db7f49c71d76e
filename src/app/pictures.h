// The pictures of the user interface, each loaded from resources/pictures on the first call that
// finds its file and then kept: every call returns the same object, and users compare by identity.
// A missing or unreadable file gives null, and the next call looks again.
#pragma once

#include <QString>

#include "platform/picture.h"

const sonaro::Picture *app60();
const sonaro::Picture *coloredA();
const sonaro::Picture *theNotesPref();
const sonaro::Picture *theStop();
const sonaro::Picture *picFile();
const sonaro::Picture *speakerOn();
const sonaro::Picture *newNotes();
const sonaro::Picture *picFile2();
const sonaro::Picture *metroDisabled();
const sonaro::Picture *speakerOff();
const sonaro::Picture *speakerOffDisabled();
const sonaro::Picture *metro();
const sonaro::Picture *keybrdDisabled();
const sonaro::Picture *picFld();
const sonaro::Picture *keybrd();
const sonaro::Picture *theStartBtn();
const sonaro::Picture *speakerOnDisabled();
const sonaro::Picture *safeClrs();

namespace pictures {
// Where the PNG files are read from: the built-in resources (":/pictures") unless set here.
void setFolder(const QString &folder);
// How many picture files have been read so far (each found picture is read once).
int filesRead();
}  // namespace pictures
