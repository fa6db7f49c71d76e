/*
 * Gives each interface picture its own function, and each function loads its file once through a
 * shared helper. SONARO_PICTURE makes a function-local Slot for each name and passes the name as a
 * string, so the file is the function's name plus ".png" in folder(). A failed load leaves the
 * slot empty, and the next call tries again; reads counts only loads that succeed.
 */
#include "app/pictures.h"

#include <memory>

namespace {
// A function-local static, so setFolder can change it before a load. Pictures that are already
// loaded keep the file they came from.
QString &folder() {
    static QString f = QStringLiteral(":/pictures");
    return f;
}
int reads = 0;

struct Slot {
    std::unique_ptr<sonaro::Picture> picture;
};

// `whiteIsClear`: the picture draws white as see-through (all but three of them do).
const sonaro::Picture *load(Slot &slot, const char *name, bool whiteIsClear) {
    if (!slot.picture) {
        slot.picture = sonaro::loadPicture(
            folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"), whiteIsClear);
        if (slot.picture) ++reads;
    }
    return slot.picture.get();
}
}  // namespace

#define SONARO_PICTURE(name, clear)      \
    const sonaro::Picture *name() {      \
        static Slot slot;                \
        return load(slot, #name, clear); \
    }

SONARO_PICTURE(app60, true)
SONARO_PICTURE(coloredA, true)
SONARO_PICTURE(theNotesPref, false)
SONARO_PICTURE(theStop, true)
SONARO_PICTURE(picFile, true)
SONARO_PICTURE(speakerOn, true)
SONARO_PICTURE(newNotes, true)
SONARO_PICTURE(picFile2, true)
SONARO_PICTURE(metroDisabled, true)
SONARO_PICTURE(speakerOff, true)
SONARO_PICTURE(speakerOffDisabled, true)
SONARO_PICTURE(metro, true)
SONARO_PICTURE(keybrdDisabled, false)
SONARO_PICTURE(picFld, true)
SONARO_PICTURE(keybrd, false)
SONARO_PICTURE(theStartBtn, true)
SONARO_PICTURE(speakerOnDisabled, true)
SONARO_PICTURE(safeClrs, true)

#undef SONARO_PICTURE

namespace pictures {
void setFolder(const QString &f) {
    folder() = f;
}
int filesRead() {
    return reads;
}
}  // namespace pictures
