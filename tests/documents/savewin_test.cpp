// The save-format sheet: its layout, the choice it preselects, what OK, Cancel, Return and Esc
// leave in the song document, and the language of the sheet and of the save dialog after it.
#include "documents/savewin.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>

#include "documents/songdocument.h"
#include "documents/songsaver.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

// Each test gets a new main window, set up as App sets up a new one, and the SongDocument feature
// it holds; the document is what the sheet reads its preselection from and writes the choice back
// to, and the window is deleted after the test.
class SaveSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        w_ = mainWin::instance();
        App::setUpNewWindow(*w_);
        doc_ = w_->feature<SongDocument>();
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override { delete w_; }

    // Opens the sheet, lets `act` answer it once it is up, and returns when it has closed.
    void runSheet(const std::function<void(saveWin &)> &act) {
        bool ran = false;
        // A zero-time timer fires only once an event loop runs, which here is the sheet's own
        // modal loop inside showModal, so saveWin::current() is already set when this runs.
        QTimer::singleShot(0, [&] {
            saveWin *s = saveWin::current();
            // An ASSERT inside the lambda returns from the lambda only; `ran` then stays false, so
            // the check after showModal still fails the test.
            ASSERT_NE(s, nullptr);
            ran = true;
            act(*s);
        });
        // Blocks until the sheet closes, so `act` must press a button or key that closes it, or
        // this call does not return.
        saveWin::showModal(w_);
        EXPECT_TRUE(ran);
        EXPECT_EQ(saveWin::current(), nullptr) << "the sheet is closed when the save goes on";
    }

    mainWin *w_ = nullptr;
    SongDocument *doc_ = nullptr;
};

TEST_F(SaveSheet, LaidOutAsItsRecordsSay) {
    struct Expect {
        const char *name;
        int index, left, top, width, height;
        QString text;
    };
    runSheet([](saveWin &s) {
        // Any names that unboundNames reports are printed joined by commas, so a failure shows
        // which ones.
        EXPECT_TRUE(s.unboundNames().isEmpty()) << s.unboundNames().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(s.contentSize(), QSize(403, 190));
        EXPECT_TRUE(s.isWindowModified() == false);
        EXPECT_FALSE(s.windowFlags() & Qt::WindowCloseButtonHint);
        // Listed in the sheet's own control order. StaticText1 starts at -9 and is 120 wide, so
        // its right-aligned text ends at 111, just left of the first saverBtn at 114.
        const Expect want[] = {
            {"saverBtn", 0, 114, 26, 100, 20, QStringLiteral("text file")},
            {"StaticText1", sonaro::kNoIndex, -9, 26, 120, 20, QStringLiteral("Output format: ")},
            {"saverBtn", 1, 114, 79, 100, 20, QStringLiteral("Sonaro")},
            {"StaticText2", sonaro::kNoIndex, 134, 47, 265, 18,
             QStringLiteral("for a possible use as ringtone for cellphones")},
            {"PushButton1", sonaro::kNoIndex, 312, 156, 74, 20, QStringLiteral("OK")},
            {"PushButton2", sonaro::kNoIndex, 226, 156, 74, 20, QStringLiteral("Cancel")},
        };
        // Asserted rather than expected, so the loop below never indexes past the controls the
        // sheet has.
        ASSERT_EQ(s.controls().size(), std::size(want));
        for (size_t i = 0; i < std::size(want); ++i) {
            const sonaro::Control &c = *s.controls()[i];
            EXPECT_EQ(c.name(), QLatin1String(want[i].name)) << i;
            EXPECT_EQ(c.index(), want[i].index) << i;
            EXPECT_EQ(c.rect(), QRect(want[i].left, want[i].top, want[i].width, want[i].height))
                << want[i].name;
            QString text;
            // The text comes from a label or a button; a control that is neither leaves it empty,
            // which fails against every expected text here.
            if (auto *t = dynamic_cast<const QLabel *>(c.widget())) text = t->text();
            if (auto *b = dynamic_cast<const QAbstractButton *>(c.widget())) text = b->text();
            EXPECT_EQ(text, want[i].text) << want[i].name;
        }
        EXPECT_EQ(s.StaticText1()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_TRUE(s.PushButton1()->isDefault());
        // Cancel closes the sheet so that runSheet returns.
        s.PushButton2()->click();
    });
}

TEST_F(SaveSheet, PreselectsTheLastChoiceAndKeepsOnlyWhatOkConfirms) {
    // Run once from each preselection, so both radio buttons are shown to follow saveAsText.
    for (const bool asText : {false, true}) {
        doc_->saveAsText = asText;
        // Reset to 0 so the check after Cancel proves that Cancel set nothing.
        doc_->saveFormat = 0;
        runSheet([asText](saveWin &s) {
            EXPECT_EQ(s.saverBtn(0)->value(), asText);
            EXPECT_EQ(s.saverBtn(1)->value(), !asText);
            // saverBtn(0) is the "text file" choice and saverBtn(1) the program's format, so when
            // asText is true index 1 is the choice not preselected.
            s.saverBtn(asText ? 1 : 0)->setValue(true);  // the other choice, then Cancel
            s.PushButton2()->click();
        });
        EXPECT_EQ(doc_->saveAsText, asText) << "Cancel keeps the choice";
        EXPECT_FALSE(doc_->saveFormat);

        runSheet([asText](saveWin &s) {
            s.saverBtn(asText ? 1 : 0)->setValue(true);
            s.PushButton1()->click();
        });
        // After OK the other choice is kept and saveFormat becomes nonzero.
        EXPECT_EQ(doc_->saveAsText, !asText);
        EXPECT_TRUE(doc_->saveFormat);
    }
}

TEST_F(SaveSheet, ReturnConfirmsThePreselectedChoiceAndEscCancels) {
    doc_->saveAsText = true;
    // Return in a radio button presses the default button, PushButton1 (OK); saveAsText was true,
    // so the preselected "text file" choice is confirmed.
    runSheet([](saveWin &s) { QTest::keyClick(s.saverBtn(0), Qt::Key_Return); });
    EXPECT_TRUE(doc_->saveFormat);
    EXPECT_TRUE(doc_->saveAsText);

    // Cleared again so the Esc run can show that Esc leaves saveFormat untouched.
    doc_->saveFormat = 0;
    runSheet([](saveWin &s) {
        s.saverBtn(1)->setValue(true);
        // Esc drops the switch to saverBtn(1): saveAsText stays true and saveFormat stays 0.
        QTest::keyClick(&s, Qt::Key_Escape);
    });
    EXPECT_FALSE(doc_->saveFormat);
    EXPECT_TRUE(doc_->saveAsText);
}

// A ring tone saved in Italian: the sheet's title and then the save dialog's title and file filter
// are Italian, as in English they are English.
TEST_F(SaveSheet, TheSheetAndTheSaveDialogAfterItSpeakTheLanguageInUse) {
    // Keeps the title and filter the save dialog was called with and answers with an empty path,
    // as a cancelled dialog does.
    struct Asked : sonaro::ScriptedDialogs {
        QString title, filter;
        QString saveFile(QWidget *, const QString &t, const QString &, const QString &f,
                         const QString &) override {
            title = t;
            filter = f;
            return QString();  // cancelled: nothing is written
        }
    };
    const struct {
        const char *language;
        QString sheet, dialog, filter;
    } cases[] = {
        {"en", "Untitled", "Save your file", "Sonaro songs (*.qo4c *.txt)"},
        {"it", "Senza titolo", "Salva il file", "Brani di Sonaro (*.qo4c *.txt)"},
    };
    for (const auto &c : cases) {
        // Set for each case; cleared after the loop so the language does not carry into later
        // tests.
        sonaro::texts::setLanguage(QString::fromLatin1(c.language));
        auto *asked = new Asked;
        // installDialogs takes ownership of `asked`; the raw pointer is read below only while it
        // stays installed, and the previous dialogs are put back at the end of each pass.
        auto previous = sonaro::installDialogs(std::unique_ptr<sonaro::Dialogs>(asked));
        // The score is emptied before the switch to ring-tone mode and written after it, as the
        // saving tests' ring-tone helper does.
        w_->EditField1()->setText(QString());
        w_->targetBtn(1)->setValue(true);
        w_->EditField1()->setText(QStringLiteral("c,d,e"));
        QString sheet;
        // Reads the sheet's title and presses OK, so the save goes on to the save dialog that
        // Asked answers.
        QTimer::singleShot(0, [&sheet] {
            saveWin *s = saveWin::current();
            ASSERT_NE(s, nullptr);
            sheet = s->title();
            s->PushButton1()->click();
        });
        // False because Asked cancels the save dialog, so no file is written.
        EXPECT_FALSE(SongSaver(*w_).saveFile(true)) << c.language;
        EXPECT_EQ(sheet, c.sheet) << c.language;
        EXPECT_EQ(asked->title, c.dialog) << c.language;
        EXPECT_EQ(asked->filter, c.filter) << c.language;
        sonaro::installDialogs(std::move(previous));
    }
    sonaro::texts::setLanguage(QString());
}

}  // namespace
