// The host toolkit stand-in as a module and a person meet it: number edits,
// dialogs, modal answers, icons and the service menu strip.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "host/Button.h"
#include "host/ColoredLabel.h"
#include "host/DialogWindow.h"
#include "host/GUIClient.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"
#include "host/NumberEdit.h"
#include "host/PasswordDialog.h"
#include "host/Path.h"
#include "host/SvgLoader.h"

namespace {

// Glyph that a switch edit shows in place of the digit 0. A matching glyph for 1 follows, so a
// 0..1 field shows one glyph per state instead of a digit.
const QChar kSwitchOff(0x2501);
const QChar kSwitchOn(0x2714);

// A switch edit as the node dialogs build it.
NumberEdit* makeSwitch(QWidget* parent)
{
    // One digit, no decimals and a 40-pixel number field. Formatting and range checks then see
    // only the values 0 and 1.
    auto* edit = new NumberEdit(parent, 1, 0, 40, nullptr, true);
    edit->setGeometry(0, 0, 280, 27);
    // The label takes the first 195 pixels. Taps in the tests must pass the same 195 to
    // fieldCentre, or they land on the label instead of the field.
    edit->setLabelText(QStringLiteral("Enable"), 195);
    edit->setRange(0, 1);
    // The substitutions are what make isSwitch() true; setRange(0, 1) alone does not, as the plain
    // edit in numberEditSwitchTogglesOnTap shows.
    edit->substitute(QLatin1Char('0'), kSwitchOff);
    edit->substitute(QLatin1Char('1'), kSwitchOn);
    // Shown from code, so no numberChanged is emitted, and the switch starts off with the off
    // glyph in view.
    edit->showNumber(0);
    return edit;
}

// The middle of the number field, where a finger lands.
QPoint fieldCentre(NumberEdit const* edit, int labelWidth)
{
    // The field is taken to begin right after the label. With a 195-pixel label, a field 40 wide
    // and a 27-pixel edit, the point is (195 + 20, 13) = (215, 13).
    return QPoint(labelWidth + edit->fieldWidth() / 2, edit->height() / 2);
}

} // namespace

// Each private slot is one QtTest case, run between init() and cleanup(). A slot ending in _data
// supplies the rows that its namesake runs once each, with QFETCH reading the columns.
class tst_HostWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberEditShowsFormattedText_data();
    void numberEditShowsFormattedText();
    void numberEditShowingFromCodeIsSilent();
    void numberEditPersonEntryAnnounces();
    void numberEditRefusesEntryOutsideRange();
    void numberEditShowsEveryDigit_data();
    void numberEditShowsEveryDigit();
    void numberEditSwitchTogglesOnTap();
    void numberEditDisabledOrDisplayIgnoresTaps();
    void numberEditTypedEntry_data();
    void numberEditTypedEntry();
    void numberEditEscapeCancelsTyping();
    void numberEditOnlyEnterTakesTyping();
    void numberEditShowsWhatMayBeTyped();
    void numberEditMarksANumberTheNodeHasNotConfirmed();
    void numberEditParsesTypedText_data();
    void numberEditParsesTypedText();

    void dialogChildrenAreOnlyTheCallersRows();
    void dialogSizesFromInnerHeightAndKeepsButtonWidths();
    void dialogMessageOnlySizesAroundMessage();
    void dialogButtonFlags_data();
    void dialogButtonFlags();
    void dialogReplacesAndRemovesButtons();
    void dialogCloseEndsExecAsCancel();
    void dialogKeysPressOnlyTheClosingButton_data();
    void dialogKeysPressOnlyTheClosingButton();
    void dialogTallerThanParentScrollsRows();

    void modalAnswererAnswersWithoutLoop();
    void modalDeletedWhileWaitingDoesNotCrash();
    void messageDialogIsAnsweredAndDeleted();

    void passwordDialogFiltersTyping();

    void findWidgetFindsMainWindow();

    void svgLoaderRendersIconsAndImages_data();
    void svgLoaderRendersIconsAndImages();
    void svgLoaderRecoloursAndRejectsBadInput();

    void coloredLabelTakesAlignmentProperty();
    void buttonTakesNameAndCheckable();

    void menuStripRecordsAndReplaces();
    void menuToggleEmitsOnlyOnChange();
    void menuStripFitsASmallScreen();

private:
    // Top-level parent of nearly every widget the tests build, so deleting it in cleanup() deletes
    // them too. It is named "MainWindow" so that GUIClient can find it by name.
    QWidget* m_main = nullptr;
};

void tst_HostWidgets::init()
{
    // Clears any answerer left by an earlier case, so exec() runs a real event loop unless the
    // test installs its own.
    ModalWidget::setAnswerer({});
    m_main = new QWidget;
    m_main->setObjectName(QStringLiteral("MainWindow"));
    // 1024 wide matches the small touch screen in menuStripFitsASmallScreen. Dialogs centre on
    // this window, and the scrolling test shrinks it to 400 high.
    m_main->resize(1024, 768);
    // Shown so that child visibility, geometry and focus behave as they do on screen.
    m_main->show();
}

void tst_HostWidgets::cleanup()
{
    // Cleared before anything is deleted, because an answerer may capture the finished test's
    // locals by reference and must not run again.
    ModalWidget::setAnswerer({});
    // Deleting the main window takes its whole child tree with it, including dialogs that were
    // parented to it and never deleted by the test.
    delete m_main;
    m_main = nullptr;
    // Deferred deletes of dialogs and buttons run before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Fails if any window outlives its test, for example the parentless message box built in
    // messageDialogIsAnsweredAndDeleted.
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a test left a window behind");
}

void tst_HostWidgets::numberEditShowsFormattedText_data()
{
    // The value is the raw integer and decimals says how many of its last digits fall after the
    // point. For example, 2530 with one decimal is 253.0.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("switchGlyphs");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one-decimal") << qint64(2530) << 1 << false << QStringLiteral("253.0");
    // Raw -5 with two decimals is -0.05. The sign must survive even though the whole part is zero.
    QTest::newRow("negative-below-one") << qint64(-5) << 2 << false << QStringLiteral("-0.05");
    QTest::newRow("integer") << qint64(-128) << 0 << false << QStringLiteral("-128");
    QTest::newRow("zero-with-decimals") << qint64(0) << 2 << false << QStringLiteral("0.00");
    QTest::newRow("u-max") << qint64(10560) << 2 << false << QStringLiteral("105.60");
    // Negating the smallest qint64 overflows, so this row checks that formatting still prints
    // every digit with the sign.
    QTest::newRow("smallest-int64") << std::numeric_limits<qint64>::min() << 0 << false
                                    << QStringLiteral("-9223372036854775808");
    QTest::newRow("switch-off") << qint64(0) << 0 << true << QString(kSwitchOff);
    QTest::newRow("switch-on") << qint64(1) << 0 << true << QString(kSwitchOn);
    // Substitution works per digit, not per value: 1010 becomes on, off, on, off.
    QTest::newRow("substitute-every-digit") << qint64(1010) << 0 << true
                                            << (QString(kSwitchOn) + kSwitchOff + kSwitchOn + kSwitchOff);
}

void tst_HostWidgets::numberEditShowsFormattedText()
{
    QFETCH(qint64, value);
    QFETCH(int, decimals);
    QFETCH(bool, switchGlyphs);
    QFETCH(QString, shown);

    // Five digits and a 40-pixel field for every row. Only decimals and the glyphs vary.
    NumberEdit edit(m_main, 5, static_cast<unsigned char>(decimals), 40, nullptr, false);
    // A fresh edit shows nothing, and isShowNumber() stays false until the first showNumber().
    QCOMPARE(edit.shownText(), QString());
    QVERIFY(!edit.isShowNumber());
    if (switchGlyphs) {
        edit.substitute(QLatin1Char('0'), kSwitchOff);
        edit.substitute(QLatin1Char('1'), kSwitchOn);
    }
    // The glyphs are set before showNumber, and the shown text must already carry them.
    edit.showNumber(value);
    QCOMPARE(edit.shownText(), shown);
    // getNumber() returns the raw scaled value, not the formatted text.
    QCOMPARE(edit.getNumber(), value);
    QVERIFY(edit.isShowNumber());
}

void tst_HostWidgets::numberEditShowingFromCodeIsSilent()
{
    NumberEdit edit(m_main, 3, 0, 40, nullptr, false);
    QSignalSpy changed(&edit, &NumberEdit::numberChanged);
    // Without setRange the range is the whole qint64 span.
    QCOMPARE(edit.getMinimum(), std::numeric_limits<qint64>::min());
    QCOMPARE(edit.getMaximum(), std::numeric_limits<qint64>::max());
    edit.setRange(-128, 127);
    edit.showNumber(5);
    edit.showNumber(500); // code may show what it likes; the caller clamps
    QCOMPARE(edit.getNumber(), qint64(500));
    // Neither call emits, even the one outside the range. Only the entry paths announce a change.
    QCOMPARE(changed.count(), 0);
}

void tst_HostWidgets::numberEditPersonEntryAnnounces()
{
    NumberEdit edit(m_main, 3, 0, 40, nullptr, false);
    // setRange(127, -128) ends up as minimum -128 and maximum 127.
    edit.setRange(127, -128); // reversed bounds are put in order
    QCOMPARE(edit.getMinimum(), qint64(-128));
    QCOMPARE(edit.getMaximum(), qint64(127));
    QSignalSpy changed(&edit, &NumberEdit::numberChanged);

    // enterNumber is the path for a person's entry: it checks the range, shows the number and
    // emits numberChanged only when the value differs.
    QVERIFY(edit.enterNumber(127));
    QCOMPARE(edit.shownText(), QStringLiteral("127"));
    QCOMPARE(changed.count(), 1);
    // The signal carries the edit itself, so one slot can serve many fields and tell them apart.
    QCOMPARE(changed.at(0).at(0).value<NumberEdit*>(), &edit);
    QVERIFY(edit.enterNumber(-128));
    QCOMPARE(changed.count(), 2);

    // Confirming the number already shown changes nothing.
    QVERIFY(edit.enterNumber(-128));
    // Still two: re-entering -128 returns true but emits nothing.
    QCOMPARE(changed.count(), 2);
}

void tst_HostWidgets::numberEditRefusesEntryOutsideRange()
{
    // A counter field as the node dialogs build it.
    NumberEdit edit(m_main, 4, 0, 80, nullptr, true);
    // 300 wide with the label at 130 and the unit label at 240, as a counter row is laid out.
    edit.setGeometry(0, 0, 300, 27);
    edit.setLabelText(QStringLiteral("Counter"), 130);
    // An empty unit text still places the unit label at x = 240. The refusal below writes the
    // range there.
    edit.setUnitText(QString(), 240);
    edit.setRange(0, 9999);
    edit.showNumber(1234);
    edit.show();
    QSignalSpy changed(&edit, &NumberEdit::numberChanged);
    // Found by its object name "number_unit". numberEditShowsEveryDigit relies on the same name.
    auto* unit = edit.findChild<QLabel*>(QStringLiteral("number_unit"));
    QVERIFY(unit);

    // 10000 lies one above the maximum and -1 one below the minimum. Both must be refused without
    // touching the shown 1234.
    for (qint64 refused : {qint64(10000), qint64(-1)}) {
        QVERIFY(!edit.enterNumber(refused));
        QCOMPARE(edit.getNumber(), qint64(1234));
        QCOMPARE(edit.shownText(), QStringLiteral("1234"));
        // A refusal flags the field and writes the range "0 to 9999" into both the tooltip and the
        // unit label.
        QVERIFY(edit.isFlagged());
        QCOMPARE(edit.toolTip(), QStringLiteral("0 to 9999"));
        QCOMPARE(unit->text(), QStringLiteral("0 to 9999"));
    }
    // Refused entries never emit numberChanged.
    QCOMPARE(changed.count(), 0);

    // 9999 is the upper bound itself, so it is accepted: the flag and the refusal text clear, and
    // the unit label empties again.
    QVERIFY(edit.enterNumber(9999));
    QVERIFY(!edit.isFlagged());
    QVERIFY(edit.refusal().isEmpty());
    // The tooltip keeps the plain range hint even when nothing is refused.
    QCOMPARE(edit.toolTip(), QStringLiteral("0 to 9999")); // what may be typed, before anyone types
    QVERIFY(unit->text().isEmpty());
    QCOMPARE(edit.getNumber(), qint64(9999));
    QCOMPARE(changed.count(), 1);

    // Typed on the keypad: the same refusal, and the editor closes on the old number.
    NumberEdit gain(m_main, 3, 1, 40, nullptr, false);
    gain.setGeometry(0, 40, 250, 27);
    gain.setLabelText(QStringLiteral("U-nom Gain"), 130);
    gain.setRange(-128, 127);
    gain.showNumber(25);
    QSignalSpy gainChanged(&gain, &NumberEdit::numberChanged);
    // A tap on the number field of a field that takes entries opens a QLineEdit child for typing.
    QTest::mouseClick(&gain, Qt::LeftButton, {}, fieldCentre(&gain, 130));
    // QPointer turns null once the editor is deleted, which lets QTRY_VERIFY wait for it to go
    // away.
    QPointer<QLineEdit> editor = gain.findChild<QLineEdit*>();
    QVERIFY(editor);
    // With one decimal, "12.8" is raw 128, one above the maximum 127, so it is refused.
    QTest::keyClicks(editor, QStringLiteral("12.8"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor may not vanish synchronously, so the check polls.
    QTRY_VERIFY(!editor);
    // Raw 25 with one decimal still reads 2.5 after the refusal.
    QCOMPARE(gain.shownText(), QStringLiteral("2.5"));
    QVERIFY(gain.isFlagged());
    // The range hint is formatted like the number: raw -128..127 with one decimal reads "-12.8 to
    // 12.7".
    QCOMPARE(gain.toolTip(), QStringLiteral("-12.8 to 12.7"));
    QCOMPARE(gainChanged.count(), 0);
}

void tst_HostWidgets::numberEditShowsEveryDigit_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("fieldWidth");
    QTest::addColumn<int>("editWidth");
    QTest::addColumn<int>("unitFromRight");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    // The value handed to showNumber, which need not lie inside minimum..maximum.
    QTest::addColumn<qint64>("shown");
    // Whether the label keeps its requested 130 pixels. When it does, the unit label also keeps
    // its requested x.
    QTest::addColumn<bool>("labelKept");

    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    // Rows as the node dialogs lay them out: 250 or 300 wide, the unit 30 (60 for counters) from the right.
    QTest::newRow("five-digits-signed") << 5 << 0 << 40 << 250 << 30 << qint64(-99999) << qint64(99999)
                                        << qint64(-99999) << true;
    QTest::newRow("byte") << 3 << 0 << 40 << 250 << 30 << qint64(-128) << qint64(127) << qint64(-128) << true;
    QTest::newRow("six-digit-counter") << 6 << 0 << 80 << 300 << 60 << qint64(0) << qint64(999999) << qint64(999999)
                                       << true;
    // 65535 needs five characters but the field was built for three digits, so the field must grow
    // to show them.
    QTest::newRow("range-beyond-digits") << 3 << 0 << 40 << 250 << 30 << qint64(0) << qint64(65535)
                                         << qint64(65535) << true;
    // Raw 9999999 with one decimal is "999999.9", eight characters against six digits.
    QTest::newRow("insulation-resistance") << 6 << 1 << 40 << 300 << 30 << lowest << highest << qint64(9999999)
                                           << true;
    // Code may show 1234567 in a two-digit field whose range ends at 99, and every digit must
    // still appear.
    QTest::newRow("code-shows-more") << 2 << 0 << 40 << 300 << 30 << qint64(0) << qint64(99) << qint64(1234567)
                                     << true;
    // At 180 wide, "-9999.9" in a field 40 wide cannot sit beside a 130-pixel label, so the label
    // gives up width.
    QTest::newRow("narrow-row") << 5 << 1 << 40 << 180 << 30 << qint64(-99999) << qint64(99999) << qint64(-99999)
                                << false;
    // A twelve-digit negative number in a 100-pixel row: the number may take the whole width of
    // the edit.
    QTest::newRow("wider-than-row") << 12 << 0 << 40 << 100 << 30 << lowest << highest << qint64(-999999999999)
                                    << false;
}

void tst_HostWidgets::numberEditShowsEveryDigit()
{
    QFETCH(int, digits);
    QFETCH(int, decimals);
    QFETCH(int, fieldWidth);
    QFETCH(int, editWidth);
    QFETCH(int, unitFromRight);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(qint64, shown);
    QFETCH(bool, labelKept);

    NumberEdit edit(m_main, static_cast<unsigned char>(digits), static_cast<unsigned char>(decimals),
                    static_cast<unsigned int>(fieldWidth), nullptr, false);
    edit.setGeometry(0, 0, editWidth, 27);
    edit.setLabelText(QStringLiteral("R-iso Gain"), 130);
    edit.setUnitText(QStringLiteral("kV"), editWidth - unitFromRight);
    edit.setRange(minimum, maximum);
    edit.showNumber(shown);
    edit.show();

    auto* label = edit.findChild<QLabel*>(QStringLiteral("number_label"));
    auto* number = edit.findChild<QLabel*>(QStringLiteral("number_field"));
    auto* unit = edit.findChild<QLabel*>(QStringLiteral("number_unit"));
    QVERIFY(label && number && unit);
    // Reproduces the room QLabel leaves for text: the contents width minus any indent and both
    // margins.
    const int textArea = number->contentsRect().width() - qMax(0, number->indent()) - 2 * number->margin();
    // The pixel width of the text actually in the field, glyphs and sign included.
    const int textWidth = QFontMetrics(number->font()).horizontalAdvance(number->text());
    QVERIFY2(textWidth <= textArea, qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                                   .arg(number->text()).arg(textWidth).arg(textArea)));
    // The number field must stay inside the edit even when the edit is narrower than the text
    // wants.
    QVERIFY(edit.rect().contains(number->geometry()));
    // The field either gets at least the requested width or is stretched to the whole edit, as in
    // the "wider-than-row" case.
    QVERIFY(number->width() >= fieldWidth || number->width() == editWidth);
    // The label never lies under the number; it keeps its width where there is room.
    QVERIFY(!label->isVisible() || label->geometry().right() < number->x());
    QCOMPARE(label->width() == 130, labelKept);
    if (labelKept) {
        // When the label kept its width, the unit label stays at editWidth - unitFromRight, for
        // example 250 - 30 = 220.
        QCOMPARE(unit->x(), editWidth - unitFromRight);
        QVERIFY(number->geometry().right() < unit->x());
    }
    // Layout may narrow or hide the label, but its text is left unchanged.
    QCOMPARE(edit.labelText(), QStringLiteral("R-iso Gain"));
}

void tst_HostWidgets::numberEditSwitchTogglesOnTap()
{
    NumberEdit* edit = makeSwitch(m_main);
    QVERIFY(edit->isSwitch());
    QSignalSpy changed(edit, &NumberEdit::numberChanged);

    // The first tap turns 0 into 1 and shows the on glyph. The second turns it back to 0, and each
    // tap emits once.
    QTest::mouseClick(edit, Qt::LeftButton, {}, fieldCentre(edit, 195));
    QCOMPARE(edit->getNumber(), qint64(1));
    QCOMPARE(edit->shownText(), QString(kSwitchOn));
    QTest::mouseClick(edit, Qt::LeftButton, {}, fieldCentre(edit, 195));
    QCOMPARE(edit->getNumber(), qint64(0));
    QCOMPARE(changed.count(), 2);
    QVERIFY(!edit->findChild<QLineEdit*>()); // a tap never opens the keypad field

    // A key never toggles: it opens the field, and only a typed number with Enter counts.
    m_main->show();
    // Space and Return each open the editor holding the digit "0", not a glyph, and neither one
    // toggles or emits.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(edit, key);
        QPointer<QLineEdit> editor = edit->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("0"));
        QCOMPARE(changed.count(), 2);
        // Escape closes the editor without taking what was typed.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editor);
    }
    // Only typing "1" and pressing Return changes the switch. That is the third emit.
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClicks(edit->findChild<QLineEdit*>(), QStringLiteral("1"));
    QTest::keyClick(edit->findChild<QLineEdit*>(), Qt::Key_Return);
    QCOMPARE(edit->shownText(), QString(kSwitchOn));
    QCOMPARE(changed.count(), 3);

    // Without glyphs a 0..1 field is an ordinary number.
    NumberEdit plain(m_main, 1, 0, 40, nullptr, true);
    // A 0..1 range without glyph substitution does not make a switch.
    plain.setRange(0, 1);
    QVERIFY(!plain.isSwitch());
}

void tst_HostWidgets::numberEditDisabledOrDisplayIgnoresTaps()
{
    NumberEdit* disabled = makeSwitch(m_main);
    // A disabled switch ignores both a tap and enterNumber, so it stays 0 and silent.
    disabled->setEnabled(false);
    NumberEdit display(m_main, 4, 1, 40, nullptr, false);
    display.setGeometry(0, 40, 280, 27);
    // With no focus the field is display only: a tap opens no editor.
    display.setFocusPolicy(Qt::NoFocus);
    display.showNumber(12);
    m_main->show();
    QSignalSpy disabledChanged(disabled, &NumberEdit::numberChanged);
    QSignalSpy displayChanged(&display, &NumberEdit::numberChanged);

    QTest::mouseClick(disabled, Qt::LeftButton, {}, fieldCentre(disabled, 195));
    disabled->enterNumber(1);
    // The display edit has no label, so the field starts at x = 0.
    QTest::mouseClick(&display, Qt::LeftButton, {}, fieldCentre(&display, 0));

    QCOMPARE(disabled->getNumber(), qint64(0));
    QCOMPARE(disabledChanged.count(), 0);
    QVERIFY(!display.findChild<QLineEdit*>());
    QCOMPARE(displayChanged.count(), 0);
}

void tst_HostWidgets::numberEditTypedEntry_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    // The raw number expected after the typed text and Return, scaled by decimals. For example,
    // "253" with one decimal gives 2530.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("shown");

    QTest::newRow("decimal-point") << 1 << QStringLiteral("253.5") << qint64(2535) << QStringLiteral("253.5");
    QTest::newRow("whole-number") << 1 << QStringLiteral("253") << qint64(2530) << QStringLiteral("253.0");
    QTest::newRow("negative") << 0 << QStringLiteral("-12") << qint64(-12) << QStringLiteral("-12");
    QTest::newRow("more-digits-than-shaped") << 1 << QStringLiteral("999.9") << qint64(9999) << QStringLiteral("999.9");
    // 999 is above the whole-number maximum of 127, so the field keeps 7.
    QTest::newRow("refused-high") << 0 << QStringLiteral("999") << qint64(7) << QStringLiteral("7");
    // Nothing the field cannot show exactly is rounded, cut or read past.
    QTest::newRow("refused-point-in-whole-field") << 0 << QStringLiteral("1.5") << qint64(7) << QStringLiteral("7");
    // A point with nothing after it is refused too. Digits must follow the point.
    QTest::newRow("refused-trailing-point") << 0 << QStringLiteral("1.") << qint64(7) << QStringLiteral("7");
    // With one decimal the field starts at raw 70, shown "7.0", and a second decimal is refused
    // instead of rounded.
    QTest::newRow("refused-extra-decimals") << 1 << QStringLiteral("1.25") << qint64(70) << QStringLiteral("7.0");
    QTest::newRow("refused-letters") << 0 << QStringLiteral("4x2") << qint64(7) << QStringLiteral("7");
    QTest::newRow("refused-second-sign") << 0 << QStringLiteral("--5") << qint64(7) << QStringLiteral("7");
    QTest::newRow("refused-sign-inside") << 0 << QStringLiteral("5-3") << qint64(7) << QStringLiteral("7");
    QTest::newRow("refused-sign-alone") << 0 << QStringLiteral("-") << qint64(7) << QStringLiteral("7");
}

void tst_HostWidgets::numberEditTypedEntry()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(qint64, number);
    QFETCH(QString, shown);

    NumberEdit edit(m_main, 4, static_cast<unsigned char>(decimals), 40, nullptr, false);
    edit.setGeometry(0, 0, 280, 27);
    edit.setLabelText(QStringLiteral("U-nom Gain"), 130);
    // With one decimal the maximum 9999 (999.9) admits the "999.9" row. The whole-number rows use
    // -128..127.
    edit.setRange(-128, decimals ? 9999 : 127);
    // Raw 70 with one decimal and raw 7 without both read as 7, which is what the refused rows
    // expect to remain.
    edit.showNumber(decimals ? 70 : 7);
    edit.show();
    QSignalSpy changed(&edit, &NumberEdit::numberChanged);

    QTest::mouseClick(&edit, Qt::LeftButton, {}, fieldCentre(&edit, 130));
    auto* editor = edit.findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);

    QCOMPARE(edit.getNumber(), number);
    QCOMPARE(edit.shownText(), shown);
    // Only a refused number leaves the field flagged and silent, and says why.
    QCOMPARE(changed.count(), edit.isFlagged() ? 0 : 1);
    // The expected flag comes from the row tag: exactly the rows whose tags begin with "refused".
    QCOMPARE(edit.isFlagged(), QByteArray(QTest::currentDataTag()).startsWith("refused"));
    // A refusal message always ends with the range text, so the person sees what may be typed.
    QVERIFY(!edit.isFlagged() || edit.refusal().endsWith(edit.rangeText()));
    // While flagged, the tooltip shows the refusal message instead of the plain hint.
    QVERIFY(!edit.isFlagged() || edit.toolTip() == edit.refusal());

    // The same text typed by the workbench meets the same field.
    NumberEdit twin(m_main, 4, static_cast<unsigned char>(decimals), 40, nullptr, false);
    twin.setRange(edit.getMinimum(), edit.getMaximum());
    twin.showNumber(decimals ? 70 : 7);
    // enterText parses and checks like the keypad path. The twin has no geometry, so acceptance,
    // the number and the refusal do not depend on layout.
    QCOMPARE(twin.enterText(typed), !edit.isFlagged());
    QCOMPARE(twin.getNumber(), number);
    QCOMPARE(twin.refusal(), edit.refusal());
}

void tst_HostWidgets::numberEditEscapeCancelsTyping()
{
    NumberEdit edit(m_main, 3, 0, 40, nullptr, false);
    edit.setGeometry(0, 0, 280, 27);
    edit.showNumber(7);
    edit.show();
    QSignalSpy changed(&edit, &NumberEdit::numberChanged);

    QTest::mouseClick(&edit, Qt::LeftButton, {}, fieldCentre(&edit, 0));
    QPointer<QLineEdit> editor = edit.findChild<QLineEdit*>();
    QVERIFY(editor);
    // The editor opens holding the current number as text.
    QCOMPARE(editor->text(), QStringLiteral("7"));
    QTest::keyClicks(editor, QStringLiteral("55"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Whatever was typed is dropped with the editor.
    QTRY_VERIFY(!editor);

    QCOMPARE(edit.getNumber(), qint64(7));
    QCOMPARE(changed.count(), 0);
}

void tst_HostWidgets::numberEditOnlyEnterTakesTyping()
{
    NumberEdit edit(m_main, 3, 0, 40, nullptr, false);
    edit.setGeometry(0, 0, 280, 27);
    edit.setRange(-128, 127);
    edit.showNumber(7);
    NumberEdit other(m_main, 3, 0, 40, nullptr, false);
    other.setGeometry(0, 40, 280, 27);
    edit.show();
    other.show();
    // Focus changes only take effect in the active window, and the loop below relies on them.
    QApplication::setActiveWindow(m_main);
    QSignalSpy changed(&edit, &NumberEdit::numberChanged);

    // Leaving the field with Tab, or for another one, drops what was typed.
    for (bool tab : {true, false}) {
        // Return on a field that has the focus opens its editor, like a tap.
        QTest::keyClick(&edit, Qt::Key_Return);
        QPointer<QLineEdit> editor = edit.findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("55"));
        if (tab)
            QTest::keyClick(editor, Qt::Key_Tab);
        else
            other.setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!editor);
        QCOMPARE(edit.getNumber(), qint64(7));
    }
    QCOMPARE(changed.count(), 0);
    // Empty text with Enter changes nothing and refuses nothing.
    QVERIFY(!edit.enterText(QStringLiteral("  ")));
    QVERIFY(!edit.isFlagged());
}

void tst_HostWidgets::numberEditShowsWhatMayBeTyped()
{
    NumberEdit edit(m_main, 3, 1, 40, nullptr, false);
    edit.setGeometry(0, 0, 700, 27);
    edit.setLabelText(QStringLiteral("U-nom Gain"), 130);
    // The unit sits at 670 in a 700-pixel edit, which leaves room for the whole hint while typing.
    edit.setUnitText(QStringLiteral("kV"), 670);
    edit.setRange(-128, 127);
    edit.showNumber(25);
    edit.show();
    auto* unit = edit.findChild<QLabel*>(QStringLiteral("number_unit"));
    QVERIFY(unit);
    // Before anyone types: range and unit in the tooltip.
    QCOMPARE(edit.hintText(), QStringLiteral("-12.8 to 12.7 kV"));
    QCOMPARE(edit.toolTip(), edit.hintText());
    QCOMPARE(unit->text(), QStringLiteral("kV"));

    // While typing, beside the field; a slip is marked there before Enter.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, fieldCentre(&edit, 130));
    QPointer<QLineEdit> editor = edit.findChild<QLineEdit*>();
    QVERIFY(editor);
    // While the editor is open, the unit label shows the hint in place of the bare unit.
    QCOMPARE(unit->text(), QStringLiteral("-12.8 to 12.7 kV"));
    QVERIFY(editor->styleSheet().isEmpty());
    // "1.25" has two decimals against one, so the slip is named beside the field before Return,
    // and the editor gains a style sheet that marks it.
    QTest::keyClicks(editor, QStringLiteral("1.25"));
    // Typing is not cut short: the editor keeps every key even when the text is already invalid.
    QCOMPARE(editor->text(), QStringLiteral("1.25")); // every key typed stays in view
    QCOMPARE(unit->text(), QStringLiteral("too many decimals: -12.8 to 12.7 kV"));
    QVERIFY(!editor->styleSheet().isEmpty());
    // Where the whole does not fit, the reason alone.
    edit.resize(unit->x() + QFontMetrics(unit->font()).horizontalAdvance(QStringLiteral("too many decimals")) + 1, 27);
    QCOMPARE(unit->text(), QStringLiteral("too many decimals"));
    // Backspace leaves "1.2", which is valid, so the hint and the plain editor style come back.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(unit->text(), QStringLiteral("-12.8 to 12.7 kV"));
    QVERIFY(editor->styleSheet().isEmpty());
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!editor);
    // Closing the editor restores the bare unit.
    QCOMPARE(unit->text(), QStringLiteral("kV"));

    // Fields without a range of their own (live values) and switches have no such hint.
    NumberEdit display(m_main, 4, 1, 40, nullptr, false);
    // Without setRange the field has the full qint64 range and offers no hint or tooltip.
    QVERIFY(display.hintText().isEmpty());
    QVERIFY(display.toolTip().isEmpty());
    // The switch is parented to m_main and goes away with it in cleanup.
    QVERIFY(makeSwitch(m_main)->toolTip().isEmpty());
}

void tst_HostWidgets::numberEditMarksANumberTheNodeHasNotConfirmed()
{
    NumberEdit edit(m_main, 3, 0, 40, nullptr, false);
    edit.setGeometry(0, 0, 280, 27);
    edit.setRange(-128, 127);
    edit.showNumber(7);
    auto* number = edit.findChild<QLabel*>(QStringLiteral("number_field"));
    QVERIFY(number);
    // Kept so the unmarked look can be checked again once the node answers.
    QString const plainLook = number->styleSheet();

    // A field not waiting for a node is never marked.
    QVERIFY(edit.enterNumber(8));
    // enterNumber alone never marks the field. Marking needs setConfirmationAwaited(true) first.
    QVERIFY(!edit.isUnconfirmed());

    edit.setConfirmationAwaited(true);
    QVERIFY(edit.enterNumber(9));
    // While confirmation is awaited, an accepted entry is marked: the style sheet changes and the
    // font turns italic.
    QVERIFY(edit.isUnconfirmed());
    QVERIFY(number->styleSheet() != plainLook);
    QVERIFY(number->font().italic());
    // The tooltip becomes the range hint, a newline, then the note.
    QCOMPARE(edit.toolTip(), QStringLiteral("-128 to 127\nNot yet confirmed by the node"));
    // Typing the same number again, or a refused one, leaves the mark.
    QVERIFY(edit.enterNumber(9));
    // 500 lies outside -128..127. Neither this refusal nor the repeated 9 removes the mark.
    QVERIFY(!edit.enterNumber(500));
    QVERIFY(edit.isUnconfirmed());
    QVERIFY(edit.toolTip().endsWith(QStringLiteral("Not yet confirmed by the node")));

    // The node's answer, shown by code, takes it away, whatever number it holds.
    edit.showNumber(7);
    QVERIFY(!edit.isUnconfirmed());
    QVERIFY(!number->font().italic());
    QVERIFY(edit.enterNumber(9));
    // Showing the same 9 the person entered also clears it, and the look and tooltip return to
    // plain.
    edit.showNumber(9);
    QVERIFY(!edit.isUnconfirmed());
    QCOMPARE(number->styleSheet(), plainLook);
    QCOMPARE(edit.toolTip(), QStringLiteral("-128 to 127"));
}

void tst_HostWidgets::numberEditParsesTypedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");

    // The fraction is padded to the field's decimals: "1.5" with two decimals is raw 150.
    QTest::newRow("fraction-padded") << QStringLiteral("1.5") << 2 << true << qint64(150);
    // A missing whole part is allowed: ".5" with one decimal is raw 5.
    QTest::newRow("leading-point") << QStringLiteral(".5") << 1 << true << qint64(5);
    QTest::newRow("negative-fraction") << QStringLiteral("-0.05") << 2 << true << qint64(-5);
    // A number too large for qint64 clamps to the maximum, and the negative one to the minimum,
    // instead of failing or wrapping.
    QTest::newRow("saturates-high") << QStringLiteral("99999999999999999999") << 0 << true
                                    << std::numeric_limits<qint64>::max();
    QTest::newRow("saturates-low") << QStringLiteral("-99999999999999999999") << 0 << true
                                   << std::numeric_limits<qint64>::min();
    // Empty text, a lone minus, a second decimal, a bare point and an exponent all return false.
    QTest::newRow("empty") << QString() << 0 << false << qint64(0);
    QTest::newRow("minus-only") << QStringLiteral("-") << 0 << false << qint64(0);
    QTest::newRow("too-many-decimals") << QStringLiteral("1.25") << 1 << false << qint64(0);
    QTest::newRow("point-without-decimals") << QStringLiteral("1.") << 0 << false << qint64(0);
    QTest::newRow("not-a-number") << QStringLiteral("1e3") << 0 << false << qint64(0);
}

void tst_HostWidgets::numberEditParsesTypedText()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, ok);
    QFETCH(qint64, value);

    // Only read when parseNumber reports success.
    qint64 parsed = 0;
    QCOMPARE(NumberEdit::parseNumber(text, static_cast<unsigned char>(decimals), &parsed), ok);
    if (ok)
        QCOMPARE(parsed, value);
}

void tst_HostWidgets::dialogChildrenAreOnlyTheCallersRows()
{
    auto* dialog = new DialogWindow(m_main, nullptr);
    dialog->setTitle(QStringLiteral("Info"));
    dialog->setMessage(QStringLiteral("Print is running"));
    // Sets the icon that icon() reports as Icon::Waiting below.
    dialog->setWaitingIcon();
    dialog->insertAcceptButton(QStringLiteral("Print"), false, false);
    // Accept and reject buttons are inserted before the caller's rows, so the child list below
    // shows that they are not counted among the rows.
    dialog->insertRejectButton(QStringLiteral("Ok"), true, false);

    auto* title = new ColoredLabel(dialog, nullptr, {});
    title->setText(QStringLiteral("PSU"));
    auto* edit = new NumberEdit(dialog, 3, 0, 40, nullptr, false);

    QList<QObject*> rows;
    // Filters the children down to the caller's widget types. The dialog's own title, message,
    // icon and buttons must not be among them.
    for (QObject* child : dialog->children())
        if (qobject_cast<ColoredLabel*>(child) || qobject_cast<NumberEdit*>(child))
            rows.append(child);
    // The caller's rows stay direct children in the order they were created.
    QCOMPARE(rows, (QList<QObject*>{title, edit}));
    // Only one QLabel sits directly under the dialog.
    QCOMPARE(dialog->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QCOMPARE(dialog->title(), QStringLiteral("Info"));
    QCOMPARE(dialog->icon(), DialogWindow::Icon::Waiting);
}

void tst_HostWidgets::dialogSizesFromInnerHeightAndKeepsButtonWidths()
{
    auto* dialog = new DialogWindow(m_main, nullptr);
    // Parented to the main window, the dialog is an embedded child, not a window of its own.
    QVERIFY(!dialog->isWindow());
    // A height of 0 is given because the dialog works its height out from the inner rows and the
    // button row.
    dialog->setGeometry(0, 0, 600, 0);
    // The y at which the caller's rows begin, below the dialog's own header.
    const int top = dialog->getTopInnerElements();
    QVERIFY(top > 0);
    auto* row = new NumberEdit(dialog, 3, 0, 40, nullptr, false);
    // One row at the top, spanning the width between the side margins.
    row->setGeometry(dialog->margins(), top, 600 - 2 * dialog->margins(), 27);
    // Tells the dialog the rows take 27 pixels, which fixes where the button row goes.
    dialog->setHeightInnerElements(27);

    QAbstractButton* print = dialog->insertAcceptButton(QStringLiteral("Print"), false, false);
    QAbstractButton* ok = dialog->insertRejectButton(QStringLiteral("Ok"), true, false);
    // Buttons carry these object names, so other code can find them by findChild, as the password
    // test does.
    QCOMPARE(print->objectName(), QStringLiteral("button_accept"));
    QCOMPARE(ok->objectName(), QStringLiteral("button_reject"));
    QVERIFY(qobject_cast<Button*>(print));

    // Module code widens the buttons "keeping their position".
    print->setGeometry(print->x(), print->y(), 120, print->height());
    ok->setGeometry(ok->x(), ok->y(), 120, ok->height());
    dialog->show();

    QCOMPARE(dialog->width(), 600);
    QCOMPARE(print->width(), 120);
    QCOMPARE(ok->width(), 120);
    // Reject sits at the left margin. Accept ends at the right margin, and since right() is x +
    // width - 1 that is 600 - margins - 1.
    QCOMPARE(ok->x(), dialog->margins());
    QCOMPARE(print->geometry().right(), dialog->width() - dialog->margins() - 1);
    // The button row lies below the rows and inside the frame.
    QVERIFY(ok->y() >= top + 27 + dialog->getInnerSpace());
    QCOMPARE(ok->geometry().bottom(), dialog->height() - dialog->margins() - 1);
    // Centred over the main window.
    QCOMPARE(dialog->geometry().center().x(), m_main->rect().center().x());
}

void tst_HostWidgets::dialogMessageOnlySizesAroundMessage()
{
    auto* dialog = new DialogWindow(m_main, nullptr);
    dialog->setTitle(QStringLiteral("Load calibration"));
    const int bare = dialog->height();
    dialog->setMessage(QStringLiteral("Invalid file"));
    const int withMessage = dialog->height();
    dialog->insertRejectButton(QStringLiteral("Ok"), true, true);

    // Without setGeometry the dialog is 400 wide.
    QCOMPARE(dialog->width(), 400);
    // The message, then the button row, each make the dialog taller.
    QVERIFY(withMessage > bare);
    QVERIFY(dialog->height() > withMessage);
    QCOMPARE(dialog->message(), QStringLiteral("Invalid file"));
}

void tst_HostWidgets::dialogButtonFlags_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("result");

    // A closing accept finishes with 0 and a closing reject with 1. -1 marks rows that never
    // finish.
    QTest::newRow("accept-closes") << true << true << 0;
    QTest::newRow("reject-closes") << false << true << 1;
    QTest::newRow("accept-stays") << true << false << -1;
    QTest::newRow("reject-stays") << false << false << -1;
}

void tst_HostWidgets::dialogButtonFlags()
{
    QFETCH(bool, accept);
    QFETCH(bool, closes);
    QFETCH(int, result);

    auto* dialog = new DialogWindow(m_main, nullptr);
    QAbstractButton* button = accept ? dialog->insertAcceptButton(QStringLiteral("Yes"), true, closes)
                                     : dialog->insertRejectButton(QStringLiteral("No"), true, closes);
    QSignalSpy finished(dialog, &ModalWidget::finished);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    dialog->show();
    // The default button answers Return where it closes the dialog by itself;
    // one that hands the close to the module is left to a tap.
    QTest::keyClick(dialog, Qt::Key_Return);
    if (!closes) {
        QCOMPARE(clicked.count(), 0);
        // A button that leaves the closing to the module only answers a direct click.
        button->click();
    }

    QCOMPARE(clicked.count(), 1);
    // The dialog hides and emits finished only when the clicked button closes it.
    QCOMPARE(dialog->isVisible(), !closes);
    QCOMPARE(finished.count(), closes ? 1 : 0);
    if (closes)
        QCOMPARE(finished.at(0).at(0).toInt(), result);
}

void tst_HostWidgets::dialogReplacesAndRemovesButtons()
{
    auto* dialog = new DialogWindow(m_main, nullptr);
    QPointer<QAbstractButton> first = dialog->insertAcceptButton(QStringLiteral("Load"), false, false);
    // A second accept button replaces the first, and the first is deleted, possibly later, which
    // is why the check polls.
    QAbstractButton* second = dialog->insertAcceptButton(QStringLiteral("Confirm"), false, false);
    QPointer<QAbstractButton> reject = dialog->insertRejectButton(QStringLiteral("Skip"), true, false);
    QCOMPARE(dialog->acceptButton(), second);
    QTRY_VERIFY(!first);

    dialog->removeRejectButton();
    QVERIFY(!dialog->rejectButton());
    QTRY_VERIFY(!reject);
    // Calling it again with no reject button is a no-op.
    dialog->removeRejectButton(); // nothing left to remove
}

void tst_HostWidgets::dialogCloseEndsExecAsCancel()
{
    auto* dialog = new DialogWindow(m_main, nullptr);
    dialog->insertAcceptButton(QStringLiteral("Ok"), true, true);
    // A zero timer fires inside exec()'s event loop, while the dialog is executing and visible.
    QTimer::singleShot(0, dialog, [dialog]() {
        QVERIFY(dialog->isExecuting());
        QVERIFY(dialog->isVisible());
        dialog->close();
    });
    // Closing the window ends exec() with 1, the same result a cancel gives.
    QCOMPARE(dialog->exec(), 1);
    QVERIFY(!dialog->isVisible());

    // A person's click on a closing accept button confirms.
    QTimer::singleShot(0, dialog, [dialog]() { dialog->acceptButton()->click(); });
    QCOMPARE(dialog->exec(), 0);
}

void tst_HostWidgets::dialogKeysPressOnlyTheClosingButton_data()
{
    // Buttons as the module inserts them: text, default, closes by itself ("-": none).
    QTest::addColumn<QString>("accept");
    QTest::addColumn<bool>("acceptDefault");
    QTest::addColumn<bool>("acceptCloses");
    QTest::addColumn<QString>("reject");
    QTest::addColumn<bool>("rejectDefault");
    QTest::addColumn<bool>("rejectCloses");
    QTest::addColumn<QString>("escape"); // the button Escape clicks
    QTest::addColumn<QString>("enter");  // the button Return clicks

    // A button that hands the close to the module may write (the PSU's "Ok"
    // tells the node its calibration is over): no key presses it.
    QTest::newRow("node-dialog-with-zero-button") << "Ok" << true << false << "Enable zero" << false << false << "-"
                                                  << "-";
    // Neither button closes by itself, so neither key presses anything, even though "Ok" is the
    // default.
    QTest::newRow("close-as-reject-beside-start") << "Start" << false << false << "Ok" << true << false << "-" << "-";
    // Both buttons close: Escape presses "Cancel", and Return presses the default "Ok".
    QTest::newRow("prompt") << "Ok" << true << true << "Cancel" << false << true << "Cancel" << "Ok";
    // Return presses the default, which here is "No", not the accept button.
    QTest::newRow("warning-question") << "Yes" << false << true << "No" << true << true << "No" << "No";
    QTest::newRow("message") << "Ok" << true << true << "-" << false << false << "Ok" << "Ok";
    // A lone "Ok" that does not close the dialog is left to a tap.
    QTest::newRow("only-ok") << "Ok" << true << false << "-" << false << false << "-" << "-";
    QTest::newRow("only-an-acting-button") << "Ok" << false << false << "-" << false << false << "-" << "-";
    QTest::newRow("import-before-loading") << "Load" << false << false << "Cancel" << true << false << "-" << "-";
}

void tst_HostWidgets::dialogKeysPressOnlyTheClosingButton()
{
    QFETCH(QString, accept);
    QFETCH(bool, acceptDefault);
    QFETCH(bool, acceptCloses);
    QFETCH(QString, reject);
    QFETCH(bool, rejectDefault);
    QFETCH(bool, rejectCloses);
    QFETCH(QString, escape);
    QFETCH(QString, enter);

    QStringList clicked;
    // Each key gets a fresh dialog, since a key may close the one it reaches. All of them are
    // parented to m_main and go with it in cleanup.
    auto build = [&]() {
        auto* dialog = new DialogWindow(m_main, nullptr);
        auto* edit = new NumberEdit(dialog, 3, 0, 40, nullptr, false);
        edit->setGeometry(dialog->margins(), dialog->getTopInnerElements(), 300, 27);
        dialog->setHeightInnerElements(27);
        QList<QAbstractButton*> buttons{dialog->insertAcceptButton(accept, acceptDefault, acceptCloses)};
        if (reject != QLatin1String("-"))
            buttons << dialog->insertRejectButton(reject, rejectDefault, rejectCloses);
        for (QAbstractButton* button : buttons)
            connect(button, &QAbstractButton::clicked, dialog, [&clicked, button]() { clicked << button->text(); });
        dialog->show();
        return qMakePair(dialog, edit);
    };
    QStringList const none;
    QStringList const escaped = escape == QLatin1String("-") ? none : QStringList{escape};
    QStringList const entered = enter == QLatin1String("-") ? none : QStringList{enter};

    // From a row that has the focus, the keys reach the dialog.
    auto escapeDialog = build();
    // Escape is sent to the focused-row edit, not the dialog, to show that the key travels up to
    // the dialog.
    QTest::keyClick(escapeDialog.second, Qt::Key_Escape);
    QCOMPARE(clicked, escaped);
    // closingButton() is non-null exactly when Escape has a button to press.
    QCOMPARE(escapeDialog.first->closingButton() != nullptr, !escaped.isEmpty());
    clicked.clear();
    auto enterDialog = build();
    QTest::keyClick(enterDialog.first, Qt::Key_Return);
    QCOMPARE(clicked, entered);
    clicked.clear();

    // A button with the focus is never pressed by a key; Return on a
    // default button is the dialog's Return.
    auto focusDialog = build();
    for (QAbstractButton* button : focusDialog.first->findChildren<QAbstractButton*>()) {
        button->setFocus();
        // Space on a focused button never clicks it here.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked, none);
        QTest::keyClick(button, Qt::Key_Return);
        // Return on a focused default button acts as the dialog's Return. On any other button it
        // does nothing.
        QStringList const expected = qobject_cast<QPushButton*>(button)->isDefault() ? entered : none;
        QCOMPARE(clicked, expected);
        clicked.clear();
    }
}

void tst_HostWidgets::dialogTallerThanParentScrollsRows()
{
    // 400 high is too short for 30 rows of 27 pixels (810), so the dialog has to scroll.
    m_main->resize(800, 400);
    auto* dialog = new DialogWindow(m_main, nullptr);
    dialog->setTitle(QStringLiteral("Info"));
    dialog->setGeometry(0, 0, 400, 0);
    const int top = dialog->getTopInnerElements();
    QList<NumberEdit*> rows;
    for (int i = 0; i < 30; ++i) {
        auto* row = new NumberEdit(dialog, 3, 0, 40, nullptr, false);
        row->setGeometry(dialog->margins(), top + 27 * i, 400 - 2 * dialog->margins(), 27);
        row->setLabelText(QStringLiteral("Row %1").arg(i), 130);
        rows.append(row);
    }
    dialog->setHeightInnerElements(27 * rows.size());
    QAbstractButton* ok = dialog->insertRejectButton(QStringLiteral("Ok"), true, false);
    // A caller's button beside "Ok" stays on the button row.
    auto* load = new Button(dialog, "Load", false);
    load->setGeometry(ok->x() + ok->width() + 10, ok->y(), 120, ok->height());
    QAbstractButton* print = dialog->insertAcceptButton(QStringLiteral("Print"), false, false);
    dialog->show();

    // The dialog is shrunk to fit inside the main window instead of running past it.
    QVERIFY(m_main->rect().contains(dialog->geometry()));
    for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(print), static_cast<QWidget*>(load)}) {
        QVERIFY(button->isVisible());
        QCOMPARE(button->y(), ok->y());
    }
    // The rows' visible area ends one inner space above the button row.
    const int rowsBottom = ok->y() - dialog->getInnerSpace();
    NumberEdit* last = rows.last();
    // Before scrolling, the last row lies below the visible area.
    QVERIFY(last->geometry().bottom() > rowsBottom);

    // The rows stay the dialog's direct children, in their order.
    QList<NumberEdit*> direct;
    for (QObject* child : dialog->children())
        if (auto* edit = qobject_cast<NumberEdit*>(child))
            direct.append(edit);
    QCOMPARE(direct, rows);

    // A turn of the wheel scrolls, and the scroll bar reaches the last row.
    QWheelEvent wheel(QPointF(200, 200), QPointF(dialog->mapToGlobal(QPoint(200, 200))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dialog, &wheel);
    QVERIFY(dialog->scrollOffset() > 0);
    auto* bar = dialog->findChild<QScrollBar*>();
    QVERIFY(bar && bar->isVisible());
    // At the scroll bar's maximum, the last row is fully visible, and the rows never rise above
    // the top of the row area.
    bar->setValue(bar->maximum());
    QVERIFY(last->geometry().bottom() <= rowsBottom);
    QVERIFY(last->y() >= top);
    QCOMPARE(load->y(), ok->y());
    // Rows move up by exactly the scroll offset, while the button row stays fixed.
    QCOMPARE(rows.first()->y(), top - dialog->scrollOffset());

    // Tabbing to the first row brings it back into view.
    QApplication::setActiveWindow(m_main);
    // Focus by Tab scrolls the first row back to the top of the row area, so its y is top again.
    rows.first()->setFocus(Qt::TabFocusReason);
    QCOMPARE(rows.first()->y(), top);

    // A parent tall enough again shows the dialog whole.
    m_main->resize(800, 1200);
    QCOMPARE(dialog->scrollOffset(), 0);
    QCOMPARE(last->geometry().bottom(), top + 27 * rows.size() - 1);
    QVERIFY(!bar->isVisible());
    QCOMPARE(load->y(), ok->y());
}

void tst_HostWidgets::modalAnswererAnswersWithoutLoop()
{
    auto* dialog = new DialogWindow(m_main, nullptr);
    dialog->insertAcceptButton(QStringLiteral("Ok"), true, true);
    QSignalSpy finished(dialog, &ModalWidget::finished);
    int asked = 0;
    // With an answerer installed, exec() calls it once instead of running an event loop and
    // returns what it returns.
    ModalWidget::setAnswerer([&](ModalWidget* widget) {
        ++asked;
        // QCOMPARE returns from the enclosing function when it fails, and the answerer must return
        // an int, so the check runs in a void lambda.
        [&] { QCOMPARE(widget, dialog); }();
        return 7;
    });
    QVERIFY(ModalWidget::hasAnswerer());
    // The answer also becomes result(), finished is emitted once and the dialog hides, as after a
    // real answer.
    QCOMPARE(dialog->exec(), 7);
    QCOMPARE(asked, 1);
    QCOMPARE(dialog->result(), 7);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog->isVisible());

    // An answerer that clicks the closing button answers through it.
    ModalWidget::setAnswerer([](ModalWidget* widget) {
        static_cast<DialogWindow*>(widget)->acceptButton()->click();
        return widget->result();
    });
    QCOMPARE(dialog->exec(), 0);
    QCOMPARE(finished.count(), 2);
}

void tst_HostWidgets::modalDeletedWhileWaitingDoesNotCrash()
{
    // QPointer notices when the widget is deleted inside its own exec().
    QPointer<ModalWidget> widget = new ModalWidget(m_main);
    // Deleting the widget while exec() waits must end the loop without touching the dead object.
    QTimer::singleShot(0, m_main, [widget]() { delete widget.data(); });
    // The wait ends with 1, the same result as a close.
    QCOMPARE(widget->exec(), 1);
    QVERIFY(!widget);
}

void tst_HostWidgets::messageDialogIsAnsweredAndDeleted()
{
    QString seenTitle;
    QString seenMessage;
    ModalWidget::setAnswerer([&](ModalWidget* widget) {
        auto* dialog = qobject_cast<DialogWindow*>(widget);
        // Anything other than a dialog with an accept button is answered with -1.
        if (!dialog || !dialog->acceptButton())
            return -1;
        seenTitle = dialog->title();
        seenMessage = dialog->message();
        [&] { QCOMPARE(dialog->acceptButton()->text(), QStringLiteral("Ok")); }();
        dialog->acceptButton()->click();
        return dialog->result();
    });
    // Builds, shows and runs a message dialog in one call. Clicking its "Ok" gives 0.
    QCOMPARE(DialogWindow::execMessageDialog(m_main, 513, QStringLiteral("Password"),
                                             QStringLiteral("Incorrect password!")),
             0);
    QCOMPARE(seenTitle, QStringLiteral("Password"));
    QCOMPARE(seenMessage, QStringLiteral("Incorrect password!"));
    // The dialog is gone once the call returns.
    QVERIFY(m_main->findChildren<DialogWindow*>().isEmpty());

    // Without a parent the message box is its own window, and it goes too.
    QCOMPARE(DialogWindow::execMessageDialog(nullptr, 0, QStringLiteral("T"), QStringLiteral("M")), 0);
}

void tst_HostWidgets::passwordDialogFiltersTyping()
{
    const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // Holds at most eight characters from the allowed set.
    PasswordDialog* dialog = new PasswordDialog(m_main, 8, allowed, QStringLiteral("        "), true);
    auto* accept = dialog->findChild<Button*>(QStringLiteral("button_accept"));
    QVERIFY(accept);
    QCOMPARE(accept->text(), QStringLiteral("Ok"));

    // Characters outside the set are dropped: "51 8-6!" keeps only "5186".
    dialog->typeText(QStringLiteral("51 8-6!"));
    QCOMPARE(dialog->getPassword(), QStringLiteral("5186"));
    // Typing stops at eight: only "abcd" of "abcdefgh" fits after "5186".
    dialog->typeText(QStringLiteral("abcdefgh"));
    QCOMPARE(dialog->getPassword(), QStringLiteral("5186abcd"));

    // A person types into the field; the prompt confirms and cancels as buttons do.
    ModalWidget::setAnswerer([](ModalWidget* widget) {
        auto* input = widget->findChild<QLineEdit*>();
        QTest::keyClicks(input, QStringLiteral("x"));
        QTest::keyClick(input, Qt::Key_Return);
        return widget->result();
    });
    QCOMPARE(dialog->exec(), 0);
    QCOMPARE(dialog->getPassword(), QStringLiteral("5186abcd")); // already eight long

    ModalWidget::setAnswerer([](ModalWidget* widget) {
        static_cast<DialogWindow*>(widget)->rejectButton()->click();
        return widget->result();
    });
    // Clicking the reject button cancels with 1.
    QCOMPARE(dialog->exec(), 1);
}

void tst_HostWidgets::findWidgetFindsMainWindow()
{
    GUIClient client;
    // initialize(nullptr) returns false. The main window lookup below works regardless.
    QVERIFY(!client.initialize(nullptr));
    QCOMPARE(client.mainWindow(), m_main);
    // The object name must match, and the widget must also be of the given class name or inherit
    // from it.
    QCOMPARE(client.findWidget(QStringLiteral("MainWindow"), "QWidget"), m_main);
    QVERIFY(!client.findWidget(QStringLiteral("MainWindow"), "QPushButton"));

    // The button sits two levels below the main window and is still found by its object name
    // "Load" and a base-class name.
    auto* nested = new Button(new QWidget(m_main), "Load", false);
    QCOMPARE(client.findWidget(QStringLiteral("Load"), "QAbstractButton"), nested);

    delete m_main;
    m_main = nullptr;
    // Once the main window is deleted, mainWindow() reports null instead of a dangling pointer.
    QVERIFY(!client.mainWindow());
}

void tst_HostWidgets::svgLoaderRendersIconsAndImages_data()
{
    QTest::addColumn<QString>("path");

    // Every icon file, each becoming a row tagged by its name.
    const char* const icons[] = {"calibrationinfo.svg", "calibrationoffon.svg", "calibrationpsu.svg",
                                 "calibrationiso.svg",  "calibrationbrn.svg",   "authentication.svg",
                                 "calibrationdc.svg",   "CalibrationSUR.svg",   "calibrationvlf.svg",
                                 "lontest.svg",         "lonalarmtest.svg",     "relaxoffon.svg",
                                 "active.svg",          "voltage_nom.svg",      "printpdf.svg",
                                 "print.svg",           "stick.svg",            "waiting.svg",
                                 "warning.svg"};
    for (char const* name : icons)
        QTest::newRow(name) << Path::icon(QString::fromLatin1(name));
    // Both spellings of the error image are loaded as separate files.
    const char* const images[] = {"yes.svg", "error_Normal.svg", "error_normal.svg"};
    for (char const* name : images)
        QTest::newRow(name) << Path::image(QString::fromLatin1(name));
}

void tst_HostWidgets::svgLoaderRendersIconsAndImages()
{
    QFETCH(QString, path);
    // Rendered at 23 by 23 in black. The image must come back at that exact size in ARGB32.
    const QImage sized = svgLoader::SVG::loadImage(path, 23, 23, 0, QColor(Qt::black), true, true);
    QVERIFY2(!sized.isNull(), qPrintable(path));
    QCOMPARE(sized.size(), QSize(23, 23));
    QCOMPARE(sized.format(), QImage::Format_ARGB32);

    // -1 takes the file's own size.
    const QImage natural = svgLoader::SVG::loadImage(path, -1, -1, 0, QColor(), true, false);
    QVERIFY(!natural.isNull());
    QVERIFY(natural.width() > 1 && natural.height() > 1);
}

void tst_HostWidgets::svgLoaderRecoloursAndRejectsBadInput()
{
    // Recoloured red at 32 by 32.
    const QImage tick = svgLoader::SVG::loadImage(Path::image(QStringLiteral("yes.svg")), 32, 32, 0,
                                                  QColor(Qt::red), true, false);
    int drawn = 0;
    for (int y = 0; y < tick.height(); ++y) {
        for (int x = 0; x < tick.width(); ++x) {
            const QRgb pixel = tick.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++drawn;
            // Every pixel with any coverage must be pure red in colour, with green and blue at 0.
            QCOMPARE(qGreen(pixel), 0);
            QCOMPARE(qBlue(pixel), 0);
        }
    }
    QVERIFY(drawn > 0);
    // The recolouring leaves transparent areas transparent.
    QVERIFY(qAlpha(tick.pixel(0, 0)) == 0); // the corner stays transparent

    // A missing file, an empty path and a size of 1e12 each give a null image.
    QVERIFY(svgLoader::SVG::loadImage(Path::icon(QStringLiteral("missing.svg")), 23, 23, 0, QColor(), true, true)
                .isNull());
    QVERIFY(svgLoader::SVG::loadImage(QString(), 23, 23, 0, QColor(), true, true).isNull());
    QVERIFY(svgLoader::SVG::loadImage(Path::icon(QStringLiteral("print.svg")), 1e12, 1e12, 0, QColor(), true, false)
                .isNull());
}

void tst_HostWidgets::coloredLabelTakesAlignmentProperty()
{
    ColoredLabel label(m_main, nullptr, {});
    // setProperty returns true, so "alignment" is a real property. 132 is 4 + 128, the integer
    // value of AlignHCenter | AlignVCenter.
    QVERIFY(label.setProperty("alignment", 132));
    QCOMPARE(label.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    label.setText(QStringLiteral("Data in HBRN"));
    QCOMPARE(label.text(), QStringLiteral("Data in HBRN"));
}

void tst_HostWidgets::buttonTakesNameAndCheckable()
{
    Button named(m_main, "Load", true);
    // The name argument becomes the object name. A null name leaves it empty.
    QCOMPARE(named.objectName(), QStringLiteral("Load"));
    QVERIFY(named.isCheckable());
    Button plain(m_main, nullptr, false);
    QVERIFY(plain.objectName().isEmpty());
    QVERIFY(!plain.isCheckable());
}

void tst_HostWidgets::menuStripRecordsAndReplaces()
{
    auto* strip = new MenuStrip(m_main);
    ISegment* info = strip->createButton("Info", Path::icon(QStringLiteral("calibrationinfo.svg")), true, 1, {}, 1);
    // Created with false, PSU starts disabled and is only enabled below through its position.
    ISegment* psu = strip->createButton("PSU", Path::icon(QStringLiteral("calibrationpsu.svg")), false, 1, {}, 1);
    strip->setSegment(3, psu);
    // Placed out of order, yet positions() lists 1 then 3.
    strip->setSegment(1, info);
    strip->setSegmentEnabled(3, true, 0);
    // Calls for an empty position go into the event log and change no segment.
    strip->setSegmentEnabled(9, true, 0); // nothing at 9: recorded, otherwise ignored
    strip->setToggleState(9, ToggleOn, 1);

    QCOMPARE(strip->positions(), (QList<int>{1, 3}));
    QVERIFY(psu->isEnabled());
    QCOMPARE(psu->title(), QStringLiteral("PSU"));
    const QList<MenuStrip::Event> events = strip->events();
    // Five events in call order: place 3, place 1, enable 3, enable 9, toggle 9.
    QCOMPARE(events.size(), 5);
    QCOMPARE(events.at(0).kind, MenuStrip::Event::Placed);
    QCOMPARE(events.at(0).position, 3);
    QCOMPARE(events.at(3).kind, MenuStrip::Event::Enabled);
    QCOMPARE(events.at(3).position, 9);
    QCOMPARE(events.at(4).kind, MenuStrip::Event::Toggled);
    QCOMPARE(events.at(4).value, 1);

    // A person's click on the segment's button fires clicked().
    QSignalSpy clicked(info, &ISegment::clicked);
    // The segment's own QToolButton receives the click and the segment re-emits it as clicked().
    QTest::mouseClick(info->findChild<QToolButton*>(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // Placing another segment at a position replaces and deletes the earlier one.
    QPointer<ISegment> replaced = psu;
    // The ISO segment, without an icon, replaces PSU at position 3, and PSU is deleted, possibly
    // later, so the check polls.
    strip->setSegment(3, strip->createButton("ISO", QString(), true, 1, {}, 1));
    QCOMPARE(strip->segmentAt(3)->title(), QStringLiteral("ISO"));
    QTRY_VERIFY(!replaced);

    // Clearing the strip empties its positions.
    strip->clear();
    QVERIFY(strip->positions().isEmpty());
}

void tst_HostWidgets::menuToggleEmitsOnlyOnChange()
{
    MenuStrip strip(m_main);
    // A toggle starting in ToggleOff.
    ISegment* toggle = strip.createToggle("Calibration", "Calibration", 0,
                                          Path::icon(QStringLiteral("calibrationoffon.svg")), ToggleOff, true, 1, {},
                                          {}, 1);
    strip.setSegment(2, toggle);
    QVERIFY(toggle->isToggle());
    QSignalSpy changed(toggle, &ISegment::stateChanged);

    // Setting the state it already has emits nothing. Only a real change emits stateChanged with
    // the new state.
    strip.setToggleState(2, ToggleOff, 1);
    QCOMPARE(changed.count(), 0);
    strip.setToggleState(2, ToggleOn, 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ToggleStates>(), ToggleOn);

    // A tap flips it back; a disabled toggle ignores the tap.
    static_cast<MenuSegment*>(toggle)->tap();
    QCOMPARE(toggle->toggleState(), ToggleOff);
    QCOMPARE(changed.count(), 2);
    strip.setSegmentEnabled(2, false, 0);
    // While disabled, a tap neither flips the state nor emits.
    static_cast<MenuSegment*>(toggle)->tap();
    QCOMPARE(toggle->toggleState(), ToggleOff);
    QCOMPARE(changed.count(), 2);
}

// Defines main(), which creates the QApplication and runs every private slot of the class.
QTEST_MAIN(tst_HostWidgets)
void tst_HostWidgets::menuStripFitsASmallScreen()
{
    // The "/lon" page's eleven segments with its longest titles.
    static char const* const titles[] = {"Info", "Calibration", "PSU", "HV DC Configuration", "Cascades", "Burner",
        "Surge Counters", "VLF", "Alarm Test", "Test Functions", "Relax Mode"};
    auto* strip = new MenuStrip(m_main);
    QList<ISegment*> segments;
    for (char const* title : titles) {
        segments << strip->createButton(title, Path::icon(QStringLiteral("calibrationinfo.svg")), true, 1, {}, 1);
        // The count after appending gives positions 1 to 11.
        strip->setSegment(segments.size(), segments.last());
    }
    strip->show();
    // A small touch screen is 1024 pixels wide.
    QVERIFY2(strip->minimumSizeHint().width() <= 1024, qPrintable(QString::number(strip->minimumSizeHint().width())));

    // Checked at the strip's minimum width and at a roomy 1500.
    for (int width : {strip->minimumSizeHint().width(), 1500}) {
        strip->resize(width, strip->minimumSizeHint().height());
        // Lets the resize and the relayout settle before the buttons are measured.
        QCoreApplication::processEvents();

        for (ISegment* segment : segments) {
            auto const* button = segment->findChild<QToolButton*>();
            QStringList const lines = button->text().split(QLatin1Char('\n'));
            // Narrow, a title breaks at its blanks and every line fits; wide, it stays on one line.
            QCOMPARE(lines.join(QLatin1Char(' ')), segment->title());
            // At 1500 wide every title stays on one line.
            QVERIFY2(width < 1500 || lines.size() == 1, qPrintable(button->text()));
            for (QString const& line : lines)
                QVERIFY2(button->fontMetrics().horizontalAdvance(line) <= button->width(), qPrintable(line));
            // No segment runs past the right edge of the strip.
            QVERIFY(segment->geometry().right() < width);
        }
    }
}

#include "tst_hostwidgets.moc"
