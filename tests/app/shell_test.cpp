// The shared module's texts, the file types and the pictures.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "app/filetypes.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "platform/texts.h"

namespace {

TEST(TidbitsTexts, DefaultsAreTheProgramsOwnTexts) {
    sonaro::texts::setLanguage("en");
    // Fifty-five comma-separated names, and kInstrPrograms has the same 55 entries.
    const QStringList names = tidbits::instrList().split(',');
    ASSERT_EQ(names.size(), 55);
    EXPECT_EQ(names.front(), "Grand Piano");
    EXPECT_EQ(names.back(), "Sitar");
    EXPECT_TRUE(names.contains("Strings (1)"));
    EXPECT_EQ(QString::fromLatin1(tidbits::kInstrPrograms).split(',').size(), 55);
    // Uses the typographic apostrophe U+2019, not the ASCII one.
    EXPECT_EQ(tidbits::kDontSave(), QString::fromUtf8("Don\u2019t Save"));
    EXPECT_TRUE(tidbits::kIfNotSave().contains(QChar(0x2019)));
    // Holds exactly one carriage return (char 13), so it splits into two parts.
    EXPECT_EQ(tidbits::kAudacityFailed().split(QChar(13)).size(), 2);
    // The dots are removed so the check holds with or without a trailing ellipsis.
    EXPECT_EQ(tidbits::kPref().remove('.'), "Preferences");
    EXPECT_EQ(tidbits::kOpen().remove('.'), "Open");
    EXPECT_FALSE(tidbits::italianInUse());
    // A plain TEST, not a fixture: a failed ASSERT above returns before this reset runs.
    sonaro::texts::setLanguage("");
}

TEST(TidbitsTexts, TheItalianTableIsRecognisedByItsFileMenuTitle) {
    sonaro::texts::setLanguage("it");
    EXPECT_EQ(tidbits::kFile(), "Archivio");
    // Italian is reported once the File menu title reads "Archivio".
    EXPECT_TRUE(tidbits::italianInUse());
    EXPECT_EQ(tidbits::kSaveAudacity(), "Crea file audio MP3/AIFF");
    EXPECT_EQ(tidbits::instrList().split(',').size(), 55);
    sonaro::texts::setLanguage("");
}

TEST(FileTypes, TheFiveTypesWithTheirCodes) {
    FileTypes::init();
    // Calling init twice must leave the registered types unchanged.
    FileTypes::init();  // registering again changes nothing
    ASSERT_NE(FileTypes::byName("text"), nullptr);
    // Extensions keep their leading dot, and a Mac type is four characters, trailing space
    // included ("MP3 ").
    EXPECT_EQ(FileTypes::pText->Extensions, ".qo4c");
    EXPECT_EQ(FileTypes::pText->MacType, "TZXW");
    EXPECT_EQ(FileTypes::byName("audyM")->MacType, "MP3 ");
    EXPECT_EQ(FileTypes::byName("audyM")->MacCreator, "auDy");
    EXPECT_EQ(FileTypes::byName("audyW")->MacCreator, "audy");
    EXPECT_TRUE(FileTypes::byName("Prefs")->Extensions.isEmpty());
    EXPECT_TRUE(FileTypes::byName("applic")->MacCreator.isEmpty());
    EXPECT_EQ(FileTypes::byName("nothing"), nullptr);
    EXPECT_TRUE(FileTypes::matches("song.mp3", "audyM;audyW"));
    // The extension matches regardless of case, and ';' separates the type names to try.
    EXPECT_TRUE(FileTypes::matches("take.WAV", "audyM;audyW"));
    EXPECT_FALSE(FileTypes::matches("song.qo4c", "audyM;audyW"));
    EXPECT_TRUE(FileTypes::matches("song.qo4c", "text"));
    // The filter joins the extensions of the listed types: .mp3 from audyM and .wav from audyW.
    EXPECT_EQ(FileTypes::dialogFilter("audyM;audyW"), "(*.mp3 *.wav)");
}

TEST(Pictures, EachAccessorReturnsTheSameObjectAndReadsItsFileOnce) {
    const sonaro::Picture *a = theStop();
    ASSERT_NE(a, nullptr);
    // The read count must not change on the second call, so the file is read only once and the
    // same object comes back.
    const int reads = pictures::filesRead();
    EXPECT_EQ(theStop(), a);
    EXPECT_EQ(pictures::filesRead(), reads);
    EXPECT_FALSE(a->image.isNull());
}

TEST(Pictures, EveryPictureShipsWithItsDoubleForHiDpiScreens) {
    const struct {
        const char *name;
        const sonaro::Picture *(*get)();
    } all[] = {{"app60", &app60},
               {"coloredA", &coloredA},
               {"theNotesPref", &theNotesPref},
               {"theStop", &theStop},
               {"picFile", &picFile},
               {"speakerOn", &speakerOn},
               {"newNotes", &newNotes},
               {"picFile2", &picFile2},
               {"metroDisabled", &metroDisabled},
               {"speakerOff", &speakerOff},
               {"speakerOffDisabled", &speakerOffDisabled},
               {"metro", &metro},
               {"keybrdDisabled", &keybrdDisabled},
               {"picFld", nullptr},  // loaded from a folder of its own below
               {"keybrd", nullptr},
               {"theStartBtn", &theStartBtn},
               {"speakerOnDisabled", &speakerOnDisabled},
               {"safeClrs", &safeClrs}};
    for (const auto &p : all) {
        // The files, read apart from the program's loading.
        const QImage one(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(p.name)));
        const QImage two(QStringLiteral(":/pictures/%1@2x.png").arg(QLatin1String(p.name)));
        ASSERT_FALSE(one.isNull()) << p.name;
        ASSERT_FALSE(two.isNull()) << p.name;
        // Each @2x file must be exactly twice the size of its plain one.
        EXPECT_EQ(two.size(), one.size() * 2) << p.name;
        if (!p.get) continue;
        const sonaro::Picture *pic = p.get();
        ASSERT_NE(pic, nullptr) << p.name;
        // forRatio picks the image for a device pixel ratio: the double one at 2.0, the plain one
        // at 1.0.
        EXPECT_EQ(pic->forRatio(2.0).size(), two.size()) << p.name;
        EXPECT_EQ(pic->forRatio(1.0).size(), one.size()) << p.name;
    }
}

TEST(Pictures, AMissingFileGivesNullAndIsLookedForAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    pictures::setFolder(dir.path());
    // picFld has not been asked for by any other test of this program.
    EXPECT_EQ(picFld(), nullptr);
    EXPECT_EQ(picFld(), nullptr);
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixelColor(1, 1, Qt::black);
    ASSERT_TRUE(img.save(dir.filePath("picFld.png")));
    ASSERT_TRUE(img.save(dir.filePath("keybrd.png")));
    const sonaro::Picture *p = picFld();
    ASSERT_NE(p, nullptr);
    // Transparent pictures draw white as see-through; keybrd keeps its white.
    EXPECT_EQ(p->image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(p->image.pixelColor(1, 1), QColor(Qt::black));
    const sonaro::Picture *k = keybrd();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->image.pixelColor(0, 0), QColor(Qt::white));
    // Restores the resource folder, though a failed ASSERT above skips this step.
    pictures::setFolder(":/pictures");
}

TEST(Pictures, TheDrawnPicturesFitTheControlsThatShowThem) {
    const struct {
        const sonaro::Picture *(*get)();
        QSize box;
    } cases[] = {{&speakerOff, {12, 14}},        {&speakerOn, {12, 14}}, {&speakerOffDisabled, {12, 14}},
                 {&speakerOnDisabled, {12, 14}}, {&metro, {13, 18}},     {&metroDisabled, {13, 18}},
                 {&keybrdDisabled, {26, 17}},    {&newNotes, {20, 168}}, {&theStartBtn, {29, 29}},
                 {&theStop, {29, 29}},           {&safeClrs, {33, 18}}};
    for (const auto &c : cases) {
        const sonaro::Picture *p = c.get();
        ASSERT_NE(p, nullptr);
        // Each picture must fit within the box of the control that shows it, in width and in
        // height.
        EXPECT_LE(p->image.width(), c.box.width());
        EXPECT_LE(p->image.height(), c.box.height());
    }
}

}  // namespace
