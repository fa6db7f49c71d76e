// Windows and controls: lookup by name and index, edge locks, enclosing controls, mode timers, and
// what a screen reader can do with the controls.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include "platform/appstyle.h"
#include "platform/modetimer.h"
#include "platform/widgets.h"
#include "support/fakekeyboard.h"
#include "support/waitfor.h"

using namespace sonaro;

// Failures show texts as text.
[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os) {
    *os << "«" << s.toStdString() << "»";
}

namespace {

template <class C>
C *addAt(Window &w, const char *name, std::int32_t index, QRect r) {
    auto c = std::make_unique<C>(w.content());
    c->setIndex(index);
    C *raw = w.add(std::move(c), QString::fromLatin1(name));
    raw->setRect(r);
    return raw;
}

TEST(Window, FindsControlsByNameAndIndexWithoutRegardToCase) {
    Window w;
    w.setContentSize(300, 200);
    auto *a = addAt<StaticText>(w, "Label", 2, {0, 0, 10, 10});
    auto *b = addAt<StaticText>(w, "label", 15, {0, 0, 10, 10});
    auto *plain = addAt<Canvas>(w, "Canvas7", kNoIndex, {0, 0, 10, 10});
    EXPECT_EQ(w.find("LABEL", 2), a);
    EXPECT_EQ(w.find("Label", 15), b);
    EXPECT_EQ(w.find("Label", 3), nullptr);
    EXPECT_EQ(w.find("Label"), nullptr);  // an array is reached with an index
    EXPECT_EQ(w.find("canvas7"), plain);
    EXPECT_EQ(b->objectName(), "label(15)");
    EXPECT_EQ(plain->objectName(), "Canvas7");
}

TEST(Window, AControlRenamedByItsRecordIsFoundByItsNewNameInCreationOrder) {
    Window w;
    w.setContentSize(300, 200);
    auto *first = addAt<Canvas>(w, "Pad", kNoIndex, {0, 0, 10, 10});
    auto *second = addAt<Canvas>(w, "Knob", kNoIndex, {0, 0, 10, 10});
    auto *third = addAt<Canvas>(w, "Dial", kNoIndex, {0, 0, 10, 10});
    // The third and then the first take the second's name: the earliest made is the one found.
    ASSERT_EQ(applyRecord(*third, RecordWriter().s("Name", "knob")), RecordError::None);
    EXPECT_EQ(w.find("KNOB"), second);
    EXPECT_EQ(w.find("dial"), nullptr);
    ASSERT_EQ(applyRecord(*first, RecordWriter().s("Name", "Knob")), RecordError::None);
    EXPECT_EQ(w.find("knob"), first);
    EXPECT_EQ(w.find("pad"), nullptr);
    EXPECT_EQ(first->objectName(), "Knob");
    // Back to its old name, the first is found there again and the second under its own.
    ASSERT_EQ(applyRecord(*first, RecordWriter().s("Name", "Pad")), RecordError::None);
    EXPECT_EQ(w.find("Pad"), first);
    EXPECT_EQ(w.find("Knob"), second);
}

TEST(Window, EdgeLocksKeepDistancesToTheEdges) {
    Window w;
    w.setContentSize(300, 200);
    auto *free = addAt<Canvas>(w, "free", kNoIndex, {10, 10, 20, 20});
    auto *bottom = addAt<Canvas>(w, "bottom", kNoIndex, {10, 170, 20, 20});
    bottom->lockBottom = true;
    auto *all = addAt<Canvas>(w, "all", kNoIndex, {10, 40, 280, 100});
    all->lockLeft = all->lockTop = all->lockRight = all->lockBottom = true;
    auto *right = addAt<Canvas>(w, "right", kNoIndex, {250, 10, 20, 20});
    right->lockRight = true;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(w.width() + 40, w.height() + 60);
    ASSERT_EQ_EVENTUALLY(w.content()->size(), QSize(340, 260));
    EXPECT_EQ(free->rect(), QRect(10, 10, 20, 20));
    EXPECT_EQ(bottom->rect(), QRect(10, 230, 20, 20));
    EXPECT_EQ(all->rect(), QRect(10, 40, 320, 160));
    EXPECT_EQ(right->rect(), QRect(290, 10, 20, 20));
    // A place set in code while the window is taller is kept through the next resize.
    bottom->setTop(200);
    w.resize(w.width(), w.height() - 60);
    ASSERT_EQ_EVENTUALLY(w.content()->size(), QSize(340, 200));
    EXPECT_EQ(bottom->top(), 140);
}

TEST(Window, ControlsMoveWithTheControlThatEnclosesThem) {
    Window w;
    w.setContentSize(300, 200);
    auto *strip = addAt<Canvas>(w, "Canvas7", kNoIndex, {5, 50, 200, 30});
    auto *inside = addAt<PopupMenu>(w, "BasePop", kNoIndex, {20, 55, 60, 20});
    inside->setPropertyValue("initialparent", QStringLiteral("Canvas7"));
    auto *outside = addAt<Canvas>(w, "other", kNoIndex, {20, 100, 10, 10});
    strip->setTop(60);
    EXPECT_EQ(inside->rect(), QRect(20, 65, 60, 20));
    EXPECT_EQ(outside->top(), 100);
}

TEST(Window, WindowRecordSetsContentSizeAndLimits) {
    Window w;
    applyRecord(w, RecordWriter()
                       .i("Width", 702)
                       .i("Height", 482)
                       .i("MinWidth", 702)
                       .i("MinHeight", 482)
                       .i("MaxWidth", 702)
                       .i("MaxHeight", 32000)
                       .s("Title", "Sonaro"));
    EXPECT_EQ(w.content()->size(), QSize(702, 482));
    EXPECT_EQ(w.content()->minimumSize(), QSize(702, 482));
    EXPECT_EQ(w.content()->maximumSize(), QSize(702, 32000));
    EXPECT_EQ(w.title(), "Sonaro");
}

TEST(Window, MaximumSizeReachesTheWindowSoItCannotBeDraggedWider) {
    Window w;
    applyRecord(w, RecordWriter()
                       .i("Width", 702)
                       .i("Height", 482)
                       .i("MinWidth", 702)
                       .i("MinHeight", 482)
                       .i("MaxWidth", 702)
                       .i("MaxHeight", 32000));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The window manager reads the window's own limits, not those of the content inside it.
    EXPECT_EQ(w.maximumWidth(), 702);
    EXPECT_EQ(w.minimumWidth(), 702);
    EXPECT_GE(w.minimumHeight(), 482);
    w.resize(900, w.height() + 50);
    ASSERT_EQ_EVENTUALLY(w.content()->height(), 532);
    EXPECT_EQ(w.width(), 702);
    EXPECT_EQ(w.content()->width(), 702);
}

// The darkest columns of a rendered widget: where its caption's ink begins and ends.
std::pair<int, int> inkColumns(QWidget &wd) {
    const QImage img = wd.grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 90) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(Controls, BevelButtonPlacesItsCaptionByItsAlignmentAndInset) {
    const struct {
        int align, delta;
        bool left;  // measured from the left edge, else from the right
        int from;
    } cases[] = {{0, 4, true, 4}, {0, 2, true, 2}, {2, 9, true, 9}, {1, 4, false, 4}, {4, 0, false, 0}};
    for (const auto &c : cases) {
        BevelButton b(nullptr);
        applyRecord(b, RecordWriter()
                           .i("Width", 140)
                           .i("Height", 18)
                           .s("Caption", "Normal")
                           .i("CaptionAlign", c.align)
                           .i("CaptionDelta", c.delta));
        const auto [first, last] = inkColumns(b);
        const int at = c.left ? first : 139 - last;
        // A glyph's ink may start a pixel inside its advance.
        EXPECT_GE(at, c.from) << c.align << "/" << c.delta;
        EXPECT_LE(at, c.from + 1) << c.align << "/" << c.delta;
    }
    // Centred, the inset is not used.
    BevelButton centred(nullptr);
    applyRecord(centred,
                RecordWriter().i("Width", 140).i("Height", 18).s("Caption", "Normal").i("CaptionDelta", 30));
    const auto [first, last] = inkColumns(centred);
    EXPECT_LE(std::abs(first - (139 - last)), 3);
    // With a menu the caption keeps clear of the arrow.
    BevelButton menu(nullptr);
    applyRecord(menu, RecordWriter()
                          .i("Width", 60)
                          .i("Height", 18)
                          .i("HasMenu", 1)
                          .s("Caption", "Normal")
                          .i("CaptionAlign", 1)
                          .i("CaptionDelta", 0));
    EXPECT_EQ(menu.captionRect().right(),
              59 - menu.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &menu));
}

// The program's style reads the menu bar's extension arrow by itself: the same pictures, at the same
// sizes, as the style it wraps, in both directions of writing.
TEST(AppStyle, TheMenuBarsExtensionArrowIsTheWrappedStylesOwn) {
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> ours(appStyleOver(QStyleFactory::create(QStringLiteral("Fusion"))));
    ASSERT_TRUE(plain && ours);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QGuiApplication::setLayoutDirection(direction);
        const auto arrow = [](const QStyle &style) {
            return style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        };
        const QIcon want = arrow(*plain), got = arrow(*ours);
        ASSERT_FALSE(want.availableSizes().isEmpty());
        EXPECT_EQ(got.availableSizes(), want.availableSizes());
        for (const QSize &size : want.availableSizes())
            EXPECT_EQ(got.pixmap(size).toImage(), want.pixmap(size).toImage())
                << size.width() << " " << direction;
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(Pictures, AtTwoDevicePixelsToThePixelTheDoubleDrawingIsShown) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 3 x 2 picture and its 6 x 4 double: one colour per device pixel, no white (see-through).
    QImage one(3, 2, QImage::Format_RGB32), two(6, 4, QImage::Format_RGB32);
    one.fill(QColor(10, 20, 30));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) two.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    ASSERT_TRUE(one.save(dir.filePath("p.png")));
    ASSERT_TRUE(two.save(dir.filePath("p@2x.png")));
    const auto pic = loadPicture(dir.filePath("p.png"), true);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->image.size(), QSize(3, 2));
    // The double is read when a screen of two device pixels first asks for it, not before: the
    // file as it is then is the one shown.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) two.setPixel(x, y, qRgb(200, 30 * x, 50 * y));
    ASSERT_TRUE(two.save(dir.filePath("p@2x.png")));
    EXPECT_EQ(pic->forRatio(2.0).size(), QSize(6, 4));
    EXPECT_EQ(pic->forRatio(2.0).convertToFormat(QImage::Format_RGB32), two);
    EXPECT_EQ(pic->forRatio(1.0).size(), QSize(3, 2));

    const auto shownAtTwice = [&](QWidget &wd, QPoint at) {
        QImage out(wd.size() * 2, QImage::Format_RGB32);
        out.setDevicePixelRatio(2.0);
        out.fill(Qt::white);
        wd.render(&out);
        QImage part = out.copy(QRect(at * 2, QSize(6, 4)));
        part.setDevicePixelRatio(1.0);
        return part;
    };
    Canvas canvas(nullptr);
    canvas.resize(3, 2);
    canvas.setBackdrop(pic.get());
    EXPECT_EQ(shownAtTwice(canvas, {0, 0}), two);
    // Placed away from its parent's corner, as on a window.
    QWidget host;
    BevelButton button(&host);
    button.setGeometry(20, 10, 9, 8);
    button.setIcon(pic.get());
    EXPECT_EQ(shownAtTwice(button, {3, 3}), two);
}

TEST(ModeTimer, ModesOffSingleAndRepeating) {
    ModeTimer t;
    t.setPeriod(5);
    int fired = 0;
    t.install("Action", Control::Plain([&](Control &) { ++fired; }));
    t.setMode(1);
    ASSERT_EQ_EVENTUALLY(fired, 1);
    EXPECT_EQ(t.mode(), 0);  // a single shot is over once it fired
    QTest::qWait(30);
    EXPECT_EQ(fired, 1);
    t.setMode(2);
    ASSERT_EVENTUALLY(fired >= 4);
    t.setMode(0);
    const int stopped = fired;
    QTest::qWait(30);
    EXPECT_EQ(fired, stopped);
}

TEST(ModeTimer, ARepeatingHandlerCanStopItsOwnTimer) {
    ModeTimer t;
    t.setPeriod(5);
    int fired = 0;
    t.install("Action", Control::Plain([&](Control &c) {
                  if (++fired == 3) static_cast<ModeTimer &>(c).setMode(0);
              }));
    t.setMode(2);
    ASSERT_EQ_EVENTUALLY(fired, 3);
    QTest::qWait(30);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(t.install("Paint", Control::PaintFn{}));  // timers raise Action only
}

TEST(Controls, SettingAValueInCodeRunsTheChangeHandlerAsAUserChangeWould) {
    PopupMenu p(nullptr);
    int changes = 0;
    p.install("Change", Control::Plain([&](Control &) { ++changes; }));
    p.addRow("a");
    p.addRow("b");
    EXPECT_EQ(changes, 0);  // filling the rows is no change
    EXPECT_EQ(p.listIndex(), 0);
    Slider s(nullptr);
    s.setRange(10, 127);
    CheckBox c(nullptr);
    QStringList seen;
    p.install("Change",
              Control::Plain([&](Control &) { seen << QStringLiteral("pop %1").arg(p.listIndex()); }));
    s.install("ValueChanged",
              Control::Plain([&](Control &) { seen << QStringLiteral("slider %1").arg(s.value()); }));
    c.install("Action", Control::Plain([&](Control &) { seen << QStringLiteral("box %1").arg(c.value()); }));
    p.setListIndex(1);
    s.setValue(100);
    s.setValue(100);  // no change, no handler
    c.setValue(true);
    EXPECT_EQ(seen, (QStringList{"pop 1", "slider 100", "box 1"}));
}

// The first row is shown but was never set: setting it from code is a change, once; after the rows
// are rebuilt the same holds again.
TEST(Controls, SettingThePopUpsFirstShownRowIsAChangeOnce) {
    PopupMenu p(nullptr);
    QList<int> changes;
    p.install("Change", Control::Plain([&](Control &) { changes << p.listIndex(); }));
    p.addRow("a");
    p.addRow("b");
    p.setListIndex(0);
    p.setListIndex(0);
    EXPECT_EQ(changes, QList<int>({0}));
    p.deleteAllRows();
    changes.clear();
    p.addRow("c");
    p.setListIndex(0);
    EXPECT_EQ(changes, QList<int>({0}));
}

TEST(Controls, AClaimedPressGetsItsMouseUpAndAnUnclaimedOneDoesNot) {
    Window w;
    w.setContentSize(100, 100);
    auto *claim = addAt<Canvas>(w, "claim", kNoIndex, {0, 0, 40, 40});
    auto *pass = addAt<Canvas>(w, "pass", kNoIndex, {50, 0, 40, 40});
    QStringList seen;
    claim->install("MouseDown", Control::MouseDownFn([&](Control &, int, int) { return true; }));
    claim->install("MouseUp", Control::MouseUpFn([&](Control &, int x, int y) {
                       seen << QStringLiteral("up %1,%2").arg(x).arg(y);
                   }));
    pass->install("MouseDown", Control::MouseDownFn([&](Control &, int, int) { return false; }));
    pass->install("MouseUp", Control::MouseUpFn([&](Control &, int, int) { seen << "pass up"; }));
    QTest::mouseClick(claim, Qt::LeftButton, {}, QPoint(8, 9));
    QTest::mouseClick(pass, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_EQ(seen, (QStringList{"up 8,9"}));
}

TEST(Controls, EditFieldLimitsItsTextAndReportsKeysWithClassicCodes) {
    EditField f(nullptr);
    applyRecord(f, RecordWriter().b("Multiline", false).i("LimitText", 3));
    QStringList keys;
    f.install("KeyDown", Control::KeyDownFn([&](Control &, const QString &k) {
                  keys << QString::number(k.at(0).unicode());
                  return k == " ";  // the space bar is consumed
              }));
    QTest::keyClicks(&f, "ab cde");
    EXPECT_EQ(f.text(), "abc");
    QTest::keyClick(&f, Qt::Key_Escape);
    QTest::keyClick(&f, Qt::Key_Left);
    EXPECT_EQ(keys.mid(6), (QStringList{"27", "28"}));
}

// ---- what a screen reader can do ----

QAccessibleInterface *accessible(QObject *o) {
    return QAccessible::queryAccessibleInterface(o);
}

QString pressAction() {
    return QAccessibleActionInterface::pressAction();
}
QString focusAction() {
    return QAccessibleActionInterface::setFocusAction();
}

// A window shown and active, so that its controls can take the focus.
void showActive(Window &w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A canvas or rectangle that takes clicks records each press and release, with where it was and
// whether Ctrl or Z counted as held at that moment.
void recordClicks(Control &c, QStringList &seen) {
    const auto held = [] {
        return QString(keyboard().now().command() ? "Ctrl" : "") +
               (keyboard().AsyncKeyDown(kKeyCodeZ) ? "Z" : "");
    };
    c.install("MouseDown", Control::MouseDownFn([&seen, held](Control &, int x, int y) {
                  seen << QStringLiteral("down %1,%2 %3").arg(x).arg(y).arg(held()).trimmed();
                  return true;
              }));
    c.install("MouseUp", Control::MouseUpFn([&seen, held](Control &, int x, int y) {
                  seen << QStringLiteral("up %1,%2 %3").arg(x).arg(y).arg(held()).trimmed();
              }));
}

// Painted buttons (the piano's keys are rectangles, the tool buttons canvases): a screen reader's
// press is a click at the centre made with no key held, let go a moment later, and the keys held
// count again after it.
TEST(PaintedButtons, APressIsAClickAtTheCentreWithNoKeyHeld) {
    ScopedFakeKeyboard keys;
    keys->hold(Qt::ControlModifier);
    keys->press(TrackedKey::Z);
    Window w;
    w.setContentSize(200, 100);
    auto *canvas = addAt<Canvas>(w, "canvas", kNoIndex, {10, 10, 40, 20});
    auto *key = addAt<Rectangle>(w, "key", 3, {60, 10, 12, 60});
    for (Control *c : std::initializer_list<Control *>{canvas, key}) {
        QStringList seen;
        recordClicks(*c, seen);
        QAccessibleInterface *a = accessible(c->widget());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button) << c->qualifiedName().toStdString();
        EXPECT_TRUE(a->state().focusable);
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_EQ(a->actionInterface()->actionNames(), (QStringList{pressAction(), focusAction()}));
        EXPECT_EQ(c->widget()->focusPolicy(), Qt::NoFocus) << "never reached by Tab";

        a->actionInterface()->doAction(pressAction());
        const QPoint centre = c->widget()->rect().center();
        const QString at = QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y());
        EXPECT_EQ(seen, QStringList{"down " + at}) << "pressed at once, with no key held";
        ASSERT_EQ_EVENTUALLY(seen.size(), 2);
        EXPECT_EQ(seen.last(), "up " + at) << "let go after a moment, with no key held";
        EXPECT_TRUE(keyboard().now().command()) << "the keys held count again";
        EXPECT_TRUE(keyboard().AsyncKeyDown(kKeyCodeZ));

        c->setEnabled(false);
        EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty()) << "a disabled button has no press";
        a->actionInterface()->doAction(pressAction());
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.size(), 2);
    }
    // A canvas that takes no click is no button and has no press.
    auto *picture = addAt<Canvas>(w, "picture", kNoIndex, {100, 10, 40, 20});
    QAccessibleInterface *a = accessible(picture);
    EXPECT_NE(a->role(), QAccessible::Button);
    EXPECT_FALSE(a->actionInterface()->actionNames().contains(pressAction()));
}

// The focus a screen reader gives: Space and Return press the button while held, as a click does,
// with the keys held as they are; the focus leaving lets it go; the button shows a focus mark.
TEST(PaintedButtons, WithTheFocusSpaceAndReturnPressItAndAMarkShows) {
    Window w;
    w.setContentSize(200, 100);
    auto *b = addAt<Canvas>(w, "b", kNoIndex, {10, 10, 40, 20});
    auto *other = addAt<EditField>(w, "other", kNoIndex, {60, 10, 80, 20});
    QStringList seen;
    recordClicks(*b, seen);
    showActive(w);
    other->setFocus();
    const QImage unfocused = b->grab().toImage();

    accessible(b)->actionInterface()->doAction(focusAction());
    ASSERT_TRUE(b->hasFocus());
    EXPECT_TRUE(accessible(b)->state().focused);
    const QColor mark = b->palette().color(QPalette::Active, QPalette::Highlight);
    const QImage focused = b->grab().toImage();
    EXPECT_EQ(focused.pixelColor(1, 1), mark);
    EXPECT_EQ(focused.pixelColor(38, 18), mark);
    EXPECT_NE(unfocused.pixelColor(1, 1), mark);

    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_EQ(seen, QStringList{"down 19,9"});
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_EQ(seen, (QStringList{"down 19,9", "up 19,9"}));
    QTest::keyPress(b, Qt::Key_Return);
    EXPECT_EQ(seen.size(), 3);
    other->setFocus();  // before Return is let go
    EXPECT_EQ(seen.last(), "up 19,9") << "the focus leaving lets the button go";
    EXPECT_EQ(b->grab().toImage(), unfocused);
}

// A canvas with keys of its own (the colour well) decides what Space does; it still shows the mark.
TEST(PaintedButtons, ACanvasThatTakesItsOwnKeysIsNotPressedByThem) {
    Window w;
    w.setContentSize(100, 100);
    auto *well = addAt<Canvas>(w, "well", kNoIndex, {10, 10, 40, 20});
    QStringList seen;
    recordClicks(*well, seen);
    well->install("KeyDown", Control::KeyDownFn([&](Control &, const QString &k) {
                      seen << "key " + k;
                      return false;
                  }));
    well->setFocusPolicy(Qt::StrongFocus);
    showActive(w);
    well->setFocus();
    EXPECT_EQ(well->grab().toImage().pixelColor(1, 1),
              well->palette().color(QPalette::Active, QPalette::Highlight));
    QTest::keyClick(well, Qt::Key_Space);
    EXPECT_EQ(seen, QStringList{}) << "no click: the canvas's own key handling decides";
}

// The bevel buttons stay out of the Tab order, but a screen reader can focus and press them.
TEST(PaintedButtons, ABevelButtonCanBeFocusedAndPressed) {
    Window w;
    w.setContentSize(100, 100);
    auto *b = addAt<BevelButton>(w, "b", kNoIndex, {10, 10, 40, 20});
    b->setCaption("Go");
    int actions = 0;
    b->install("Action", Control::Plain([&](Control &) { ++actions; }));
    showActive(w);
    QAccessibleInterface *a = accessible(b);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), "Go");
    EXPECT_TRUE(a->state().focusable);
    EXPECT_EQ(a->actionInterface()->actionNames(), (QStringList{pressAction(), focusAction()}));
    a->actionInterface()->doAction(pressAction());
    ASSERT_EQ_EVENTUALLY(actions, 1);
    a->actionInterface()->doAction(focusAction());
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
}

// A pop-up tells the row it shows as its text (what a screen reader reads of it over the desktop's
// bridge) and as its value, and its closed list has that row selected.
TEST(PopUpScreenReader, TheTextIsTheRowShownAndTheClosedListSelectsIt) {
    PopupMenu p(nullptr);
    for (const char *r : {"Grand Piano", "Bright Piano", "Organ"}) p.addRow(r);
    p.setListIndex(1);
    QAccessibleInterface *a = accessible(&p);
    ASSERT_NE(a->textInterface(), nullptr);
    QAccessibleTextInterface *text = a->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), "Bright Piano");
    EXPECT_EQ(a->text(QAccessible::Value), "Bright Piano");
    QAccessibleInterface *list = a->child(0);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{1});
    EXPECT_FALSE(list->tableInterface()->cellAt(1, 0)->state().focused) << "the closed list has no focus";
    p.setListIndex(2);
    EXPECT_EQ(text->text(0, text->characterCount()), "Organ");
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{2});
    p.deleteAllRows();
    p.addRow("Flute");
    EXPECT_EQ(text->text(0, text->characterCount()), "Flute");
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{0});
}

// A row a screen reader selects (the row's toggle, or the list's selection) is a pick: the pop-up
// takes the focus, shows it with a Change, closes and says a row was taken. Moving through the open
// list with the keys is no pick.
TEST(PopUpScreenReader, ARowSelectedFromOutsideIsChosenAndMovingThroughTheListIsNot) {
    Window w;
    w.setContentSize(200, 100);
    auto *p = addAt<PopupMenu>(w, "p", kNoIndex, {10, 10, 150, 22});
    auto *other = addAt<EditField>(w, "other", kNoIndex, {10, 50, 80, 20});
    for (const char *r : {"a", "b", "c", "-", "d"}) p->addRow(r);
    QStringList seen;
    p->install("Change",
               Control::Plain([&](Control &) { seen << QStringLiteral("change %1").arg(p->listIndex()); }));
    QObject::connect(p, &QComboBox::activated, p,
                     [&](int row) { seen << QStringLiteral("taken %1").arg(row); });
    showActive(w);
    other->setFocus();
    QAccessibleInterface *list = accessible(p)->child(0);
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface *table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    const auto toggle = [&](int row) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->actionInterface(), nullptr);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };

    toggle(2);
    EXPECT_EQ(p->listIndex(), 2);
    EXPECT_EQ(seen, (QStringList{"change 2", "taken 2"}));
    EXPECT_TRUE(p->hasFocus()) << "the pop-up used has the focus, as after a pick with the pointer";
    seen.clear();
    table->selectRow(0);
    EXPECT_EQ(p->listIndex(), 0);
    EXPECT_EQ(seen, (QStringList{"change 0", "taken 0"}));

    // In the open list the keys move to a row without taking it; Esc leaves the row shown.
    seen.clear();
    p->showPopup();
    ASSERT_TRUE(p->view()->isVisible());
    QTest::keyClick(p->view(), Qt::Key_Down);
    EXPECT_EQ(p->view()->currentIndex().row(), 1);
    EXPECT_EQ(p->listIndex(), 0);
    EXPECT_TRUE(seen.isEmpty());
    toggle(4);  // a screen reader's pick in the open list
    EXPECT_EQ(p->listIndex(), 4);
    EXPECT_EQ(seen, (QStringList{"change 4", "taken 4"}));
    ASSERT_EVENTUALLY(!p->view()->isVisible());
    seen.clear();
    p->showPopup();
    QTest::keyClick(p->view(), Qt::Key_Up);
    QTest::keyClick(p->view(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(!p->view()->isVisible());
    EXPECT_EQ(p->listIndex(), 4);
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_EQ_EVENTUALLY(table->selectedRows(), QList<int>{4});  // the row shown again
    // Return in the open list takes the row moved to, as ever.
    p->showPopup();
    QTest::keyClick(p->view(), Qt::Key_Up);
    QTest::keyClick(p->view(), Qt::Key_Up);
    QTest::keyClick(p->view(), Qt::Key_Return);
    EXPECT_EQ(p->listIndex(), 1);
    EXPECT_EQ(seen, (QStringList{"change 1", "taken 1"}));
    ASSERT_EQ_EVENTUALLY(table->selectedRows(), QList<int>{1});
    toggle(4);
    seen.clear();

    // No pick of a separator, nor in a disabled pop-up.
    toggle(3);
    EXPECT_EQ(p->listIndex(), 4);
    p->setEnabled(false);
    toggle(1);
    EXPECT_EQ(p->listIndex(), 4);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(table->selectedRows(), QList<int>{4});
}

}  // namespace
