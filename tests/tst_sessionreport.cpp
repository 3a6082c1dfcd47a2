// The session report: every value as found and as left with its difference,
// the journal in full however long, clean page breaks, and a PDF that is
// written whole or not at all.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/session/SessionDrift.h"
#include "app/session/SessionRecord.h"
#include "app/session/SessionReport.h"
#include "data/LonCalibrationTypes.h"
#include "history/HistoryStore.h"

using namespace LonCalibrationTypes;

namespace {

// An hour east of UTC: the report names the offset with every time.
QDateTime const kStart(QDate(2026, 3, 4), QTime(9, 15, 30), Qt::OffsetFromUTC, 3600);

// Builds 120 words, alpha001 to alpha120, zero-padded to three digits by arg(i, 3, 10, '0'). It
// then adds one run of 300 digits that no line can hold. The wrap test later looks for those 120
// words in order, and for the digit run whole once whitespace is stripped.
QString longText()
{
    QStringList words;
    for (int i = 1; i <= 120; ++i)
        words.append(QStringLiteral("alpha%1").arg(i, 3, 10, QLatin1Char('0')));
    // One word wider than the page: it has to break inside.
    return words.join(QLatin1Char(' ')) + QLatin1Char(' ') + QStringLiteral("0123456789").repeated(30);
}

// An open session with no end time. Its values cover each case the value table must word:
// UMainsGain raised 1000 → 1005, UMainsOffset lowered 20 → 17, IMainsGain kept at 500 and listed
// as refused, IIsoOffset found but not left, UNomGain40kV left but not found, and
// VlfCurrentMaximum unchanged.
SessionRecord shortSession()
{
    SessionRecord session;
    // Nothing here fills in a serial number, and the "no serial" row expects the report to print
    // none for it.
    session.identity = {QStringLiteral("nt3-psu2"), QStringLiteral("Network type 3, second PSU generation"),
        QStringLiteral("12"), QString()};
    session.user = QStringLiteral("tester");
    session.started = kStart;
    session.journalFile = QStringLiteral("/var/lib/loncal/sessions/2026-03-04-091530.journal");
    session.asFound = {{UMainsGain, QStringLiteral("1000")}, {UMainsOffset, QStringLiteral("20")},
        {IMainsGain, QStringLiteral("500")}, {IIsoOffset, QStringLiteral("7")},
        {VlfCurrentMaximum, QStringLiteral("1200")}};
    session.asLeft = {{UMainsGain, QStringLiteral("1005")}, {UMainsOffset, QStringLiteral("17")},
        {IMainsGain, QStringLiteral("500")}, {UNomGain40kV, QStringLiteral("250")},
        {VlfCurrentMaximum, QStringLiteral("1200")}};
    session.refused = {IMainsGain};
    // Printed after "Not read at the start:" exactly as given, parentheses included.
    session.notReadAtStart = QStringList{QStringLiteral("0x1375 (node 19) did not answer")};
    // The second entry lies 1234 ms after the start, so its clock shows the milliseconds .234. The
    // third carries longText, which the report must wrap.
    session.journal = {{kStart, QStringLiteral("start"), QStringLiteral("Calibration mode on")},
        {kStart.addMSecs(1234), QStringLiteral("write"), QStringLiteral("I-iso Offset: 07 -> 09")},
        {kStart.addSecs(60), QStringLiteral("log"), longText()}};
    return session;
}

// Same values as shortSession, plus a serial number, an end one hour after the start and an empty
// journal. It drives the rows marked closed (serial, end, "No entries") and is the session checked
// for drift against the history.
SessionRecord closedSessionWithoutJournal()
{
    SessionRecord session = shortSession();
    session.identity.serialNumber = QStringLiteral("SN-4711");
    session.ended = kStart.addSecs(3600);
    session.journal.clear();
    return session;
}

// Every parameter, so the table runs onto a second page, and 300 journal lines.
SessionRecord longSession()
{
    // The short session's values and lists are cleared, so only the loop below decides what the
    // table and the journal hold.
    SessionRecord session = shortSession();
    session.asFound.clear();
    session.asLeft.clear();
    session.refused.clear();
    session.notReadAtStart.clear();
    for (int number = FirstCalibrationParameter; number <= LastCalibrationParameter; ++number) {
        session.asFound.insert(number, QString::number(number));
        // Each number divisible by 3 is left one higher. The long-session test expects parameter 1
        // (U-mains Gain) to stay 1 → 1 and parameter 3 (I-mains Gain) to go 3 → 4 with +1 and *.
        // It also expects 22 of 68 values changed: the multiples of 3 up to 68.
        session.asLeft.insert(number, QString::number(number % 3 == 0 ? number + 1 : number));
    }
    session.journal.clear();
    // 300 entries 10 ms apart, numbered 000 to 299, so each entry has its own time and text and
    // can be found exactly once after page breaks.
    for (int i = 0; i < 300; ++i)
        session.journal.append({kStart.addMSecs(i * 10), QStringLiteral("write"),
            QStringLiteral("entry %1 bytes 00 -> 01").arg(i, 3, 10, QLatin1Char('0'))});
    return session;
}

// Words may be spaced out by the layout: any run of spaces matches one.
QString spaced(QString const& text)
{
    // simplified() trims and collapses the text. Each word is then escaped, so "(" or "." match
    // literally. Joining with \s+ lets "40 kV (DC)" match even where the layout widened a gap.
    QStringList words = text.simplified().split(QLatin1Char(' '));
    for (QString& word : words)
        word = QRegularExpression::escape(word);
    return words.join(QStringLiteral("\\s+"));
}

// MultilineOption makes ^ and $ match at every line of the pdftotext output, so a pattern can
// demand a whole line. Callers compare the count with 1, which catches a missing line as well as a
// repeated one.
int countMatches(QString const& text, QString const& pattern)
{
    QRegularExpression const expression(pattern, QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = expression.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

// Every file and folder below the folder, hidden ones included, found recursively. The list is
// sorted so that two listings compare equal whatever order the iterator walks in.
QStringList entriesOf(QString const& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    entries.sort();
    return entries;
}

} // namespace

// Renders SessionRecord values through SessionReport::write and reads the PDF back as text with
// pdftotext. Tests skip when pdftotext is not on the path.
class tst_SessionReport : public QObject
{
    Q_OBJECT

private:
    // The report's text as pdftotext lays it out, or the given pdftotext output format.
    QString rendered(SessionRecord const& session, QStringList const& options = {QStringLiteral("-layout")},
        SessionDrift const& drift = SessionDrift());

    // One temporary folder for the test object; every call of rendered writes to the same
    // report.pdf path inside it.
    QTemporaryDir m_folder;

private slots:
    void valuesShareALineWithTheirDifference_data();
    void valuesShareALineWithTheirDifference();
    void showsSessionFacts_data();
    void showsSessionFacts();
    void wrapsLongTextInsideTheMargins();
    void longSessionBreaksIntoNumberedPages();
    void refusesTargetAndLeavesNothing_data();
    void refusesTargetAndLeavesNothing();
    void listsTheConstantsThatMovedBeyondABand_data();
    void listsTheConstantsThatMovedBeyondABand();
};

// Returns an empty string when pdftotext is not found, when SessionReport::write fails (its error
// goes to the warning log), or when pdftotext fails or does not finish. The output file "-" makes
// pdftotext print to standard output, which is read as UTF-8.
QString tst_SessionReport::rendered(SessionRecord const& session, QStringList const& options, SessionDrift const& drift)
{
    QString const pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QString();
    QString const file = m_folder.filePath(QStringLiteral("report.pdf"));
    QString error;
    if (!SessionReport::write(session, file, &error, drift)) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    QProcess extract;
    extract.start(pdftotext, QStringList(options) << file << QStringLiteral("-"));
    if (!extract.waitForFinished() || extract.exitCode() != 0)
        return QString();
    return QString::fromUtf8(extract.readAllStandardOutput());
}

// Each row gives a key as printed, its found and left texts, the difference, and an optional last
// column. All rows come from shortSession, e.g. U-mains Offset 20 → 17 gives -3.
void tst_SessionReport::valuesShareALineWithTheirDifference_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("mark");
    QTest::newRow("raised") << "U-mains Gain"
                            << "1000"
                            << "1005"
                            << "+5"
                            << "*";
    QTest::newRow("lowered") << "U-mains Offset"
                             << "20"
                             << "17"
                             << "-3"
                             << "*";
    QTest::newRow("refused, kept") << "I-mains Gain"
                                   << "500"
                                   << "500"
                                   << "0"
                                   << "refused";
    // A value not read at one end is no change.
    QTest::newRow("not read at the end") << "I-iso Offset"
                                         << "7"
                                         << "not read"
                                         << "-" << QString();
    QTest::newRow("not read at the start") << "UnomGain40kV"
                                           << "not read"
                                           << "250"
                                           << "-" << QString();
    QTest::newRow("empty key") << "#52"
                               << "1200"
                               << "1200"
                               << "0" << QString();
}

// The check comes before rendering, so a missing tool reads as skipped rather than failed.
void tst_SessionReport::valuesShareALineWithTheirDifference()
{
    QFETCH(QString, key);
    QFETCH(QString, found);
    QFETCH(QString, left);
    QFETCH(QString, difference);
    QFETCH(QString, mark);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QString const text = rendered(shortSession());

    // An anchored line made of the spaced key, then found, left and difference, then the mark if
    // there is one, each separated by whitespace. For the "lowered" row this matches "U-mains
    // Offset 20 17 -3 *", and it must match on exactly one line.
    QString const line
        = QStringLiteral("^\\s*%1\\s+%2\\s+%3\\s+%4%5\\s*$")
              .arg(spaced(key), QRegularExpression::escape(found), QRegularExpression::escape(left),
                  QRegularExpression::escape(difference),
                  mark.isEmpty() ? QString() : QStringLiteral("\\s+") + QRegularExpression::escape(mark));
    QVERIFY2(countMatches(text, line) == 1, qPrintable(text));
}

// closed picks closedSessionWithoutJournal. For "changed count", six keys appear across found and
// left, and only U-mains Gain (+5) and U-mains Offset (-3) count as changed. The refused,
// unchanged and not-read keys do not count, which gives 2 of 6.
void tst_SessionReport::showsSessionFacts_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("title") << false << "^\\s*Calibration session report\\s*$";
    QTest::newRow("profile") << false << "Profile\\s+nt3-psu2\\s*$";
    QTest::newRow("description") << false << "Description\\s+Network type 3, second PSU generation\\s*$";
    QTest::newRow("hardware") << false << "Hardware version\\s+12\\s*$";
    QTest::newRow("no serial") << false << "Serial number\\s+none\\s*$";
    QTest::newRow("serial") << true << "Serial number\\s+SN-4711\\s*$";
    QTest::newRow("user") << false << "User\\s+tester\\s*$";
    QTest::newRow("start") << false << "Started\\s+2026-03-04 09:15:30 \\+01:00\\s*$";
    QTest::newRow("open") << false << "Ended\\s+still open\\s*$";
    QTest::newRow("end") << true << "Ended\\s+2026-03-04 10:15:30 \\+01:00\\s*$";
    QTest::newRow("journal file") << false
                                  << "Journal file\\s+/var/lib/loncal/sessions/2026-03-04-091530\\.journal\\s*$";
    QTest::newRow("header") << false << "^\\s*Key\\s+As found\\s+As left\\s+Difference\\s+Changed\\s*$";
    QTest::newRow("changed count") << false << "^\\s*2 of 6 values changed\\s*$";
    QTest::newRow("refused") << false << "^\\s*Refused by the node, which kept its value: I-mains Gain\\s*$";
    QTest::newRow("not read") << false << "^\\s*Not read at the start: 0x1375 \\(node 19\\) did not answer\\s*$";
    QTest::newRow("first entry") << false << "^\\s*09:15:30\\.000\\s+start\\s+Calibration mode on\\s*$";
    QTest::newRow("write entry") << false << "^\\s*09:15:31\\.234\\s+write\\s+I-iso Offset: 07 -> 09\\s*$";
    QTest::newRow("long entry starts") << false << "^\\s*09:16:30\\.000\\s+log\\s+alpha001 alpha002";
    QTest::newRow("no entries") << true << "^\\s*No entries\\s*$";
    QTest::newRow("single page") << false << "Page 1 of 1\\s*$";
}

void tst_SessionReport::showsSessionFacts()
{
    QFETCH(bool, closed);
    QFETCH(QString, pattern);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QString const text = rendered(closed ? closedSessionWithoutJournal() : shortSession());
    QVERIFY2(countMatches(text, pattern) == 1, qPrintable(text));
}

// Looks for the first 120 words in order, then checks the digit run and the right margin on the
// word boxes.
void tst_SessionReport::wrapsLongTextInsideTheMargins()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QString const text = rendered(shortSession());
    QVERIFY(!text.isEmpty());

    // Every word, in order, none cut off.
    int at = 0;
    // mid(0, 120) drops the digit run. Each search starts where the previous word was found, so
    // the words must appear in order. \b keeps a word from matching inside a longer one.
    for (QString const& word : longText().split(QLatin1Char(' ')).mid(0, 120)) {
        int const next = text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word)), at);
        QVERIFY2(next >= 0, qPrintable(word));
        at = next;
    }
    // Whitespace is removed after the last alpha word, so the digit run still matches when it has
    // been broken across lines.
    QString joined = text.mid(at);
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY(joined.contains(QStringLiteral("0123456789").repeated(30)));

    // Nothing drawn past the right margin (15 mm of a 595 pt page).
    QString const boxes = rendered(shortSession(), {QStringLiteral("-bbox")});
    QRegularExpression const word(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""));
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
        double const right = it.next().captured(1).toDouble();
        // 595.28 pt is the A4 width, and 15 mm is 15 / 25.4 × 72 ≈ 42.52 pt. So xMax may reach
        // about 552.76 pt, plus 0.5 pt of tolerance.
        QVERIFY2(right <= 595.28 - 15 / 25.4 * 72 + 0.5, qPrintable(QString::number(right)));
    }
    // More than 150 boxes shows the pattern matched real words, not an empty or unexpected output.
    QVERIFY(words > 150);
}

void tst_SessionReport::longSessionBreaksIntoNumberedPages()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    SessionRecord const session = longSession();
    QString const text = rendered(session);
    // pdftotext ends each page with a form feed, which leaves an empty piece after the last page;
    // that piece is dropped.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY2(pages.size() >= 3, qPrintable(text));

    for (int i = 0; i < pages.size(); ++i) {
        // Each page must end with exactly one "Page i of n" line whose n is the real page count.
        QString const footer = QStringLiteral("Page %1 of %2\\s*$").arg(i + 1).arg(pages.size());
        QVERIFY2(countMatches(pages.at(i), footer) == 1, qPrintable(pages.at(i)));
    }
    // The table runs onto the second page, which opens with its header again.
    QString const header = QStringLiteral("Key\\s+As found\\s+As left\\s+Difference\\s+Changed");
    // \A anchors at the start of the page, so the repeated header must be the first text on page
    // two.
    QVERIFY(QRegularExpression(QStringLiteral("\\A\\s*") + header).match(pages.at(1)).hasMatch());
    // The last parameter, 68, is not a multiple of 3, so it stays 68 → 68 with difference 0 and no
    // mark.
    QVERIFY(countMatches(pages.at(1), QStringLiteral("^\\s*Slim rotor VLF\\s+68\\s+68\\s+0\\s*$")) == 1);
    QCOMPARE(countMatches(text, QStringLiteral("^\\s*U-mains Gain\\s+1\\s+1\\s+0\\s*$")), 1);
    QCOMPARE(countMatches(text, QStringLiteral("^\\s*I-mains Gain\\s+3\\s+4\\s+\\+1\\s+\\*\\s*$")), 1);
    QCOMPARE(countMatches(text, QStringLiteral("^\\s*22 of 68 values changed\\s*$")), 1);

    // Every entry's time, to the millisecond, and its text must appear exactly once, so none is
    // lost or doubled at a page break.
    for (SessionRecord::Entry const& entry : session.journal) {
        QString const line = QStringLiteral("^\\s*%1\\s+write\\s+%2\\s*$")
                                 .arg(QRegularExpression::escape(entry.time.toString(QStringLiteral("hh:mm:ss.zzz"))),
                                     spaced(entry.text));
        QVERIFY2(countMatches(text, line) == 1, qPrintable(entry.text));
    }
}

// The first target lies in a folder that does not exist; the second is a folder. cause is a phrase
// the error message must contain.
void tst_SessionReport::refusesTargetAndLeavesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing folder") << "missing/report.pdf"
                                    << "does not exist";
    QTest::newRow("folder as target") << "target"
                                      << "folder";
}

void tst_SessionReport::refusesTargetAndLeavesNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, cause);
    QTemporaryDir folder;
    // The "target" folder is made before the first listing, so the second row names a folder that
    // exists.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("target")));
    QStringList const before = entriesOf(folder.path());
    QString const path = QDir(folder.path()).filePath(target);

    QString error;
    QVERIFY(!SessionReport::write(shortSession(), path, &error));
    QVERIFY2(error.contains(path) && error.contains(cause), qPrintable(error));
    // An equal listing afterwards shows the refused write left no file behind.
    QCOMPARE(entriesOf(folder.path()), before);
}

// earlier adds a history entry one year before the start, with U-mains Gain 1000 and U-mains
// Offset 20. warning and action set each key's band, and -1 sets no band. With bands 2 and 4,
// Gain's +5 passes action and Offset's -3 passes warning but not action. With bands 10 and 20,
// neither step passes.
void tst_SessionReport::listsTheConstantsThatMovedBeyondABand_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<int>("warning");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("lines");
    QString const then = QStringLiteral("2025-03-04 09:15:30 \\+01:00");
    // The session left U-mains Gain 1005 (+5 since), U-mains Offset 17 (-3 since).
    QTest::newRow("beyond the bands")
        << true << 2 << 4
        << QStringList{QStringLiteral("^\\s*Drift since the last calibration\\s*$"),
               QStringLiteral("^\\s*Key\\s+Last calibration\\s+Then\\s+Now\\s+Step\\s+Limit\\s*$"),
               QStringLiteral("U-mains Gain\\s+%1\\s+1000\\s+1005\\s+\\+5\\s+action\\s*$").arg(then),
               QStringLiteral("U-mains Offset\\s+%1\\s+20\\s+17\\s+-3\\s+warning\\s*$").arg(then)};
    QTest::newRow("within the bands")
        << true << 10 << 20
        << QStringList{QStringLiteral("^\\s*no change passes a limit \\(last calibration %1\\)\\s*$").arg(then)};
    QTest::newRow("first calibration") << false << 2 << 4
                                       << QStringList{QStringLiteral(
                                              "^\\s*no earlier calibration of this instrument in the history\\s*$")};
    QTest::newRow("no limits") << true << -1 << -1 << QStringList{QStringLiteral("^\\s*no limits given\\s*$")};
}

void tst_SessionReport::listsTheConstantsThatMovedBeyondABand()
{
    QFETCH(bool, earlier);
    QFETCH(int, warning);
    QFETCH(int, action);
    QFETCH(QStringList, lines);
    QTemporaryDir folder;
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(RecordsLocation::sqlite(folder.filePath(QStringLiteral("records.sqlite"))), &error),
        qPrintable(error));
    SessionRecord const session = closedSessionWithoutJournal();
    // The history entry takes the session's own serial, profile and hardware version, so it names
    // the same instrument.
    if (earlier) {
        CalibrationEntry last;
        last.instrument = {session.identity.serialNumber, session.identity.profile, session.identity.hardwareVersion};
        last.kind = CalibrationEntry::Kind::Document;
        last.started = kStart.addYears(-1);
        last.ended = last.started;
        last.source = QStringLiteral("calibration.xml");
        last.digest = QByteArray(64, 'a');
        last.values = {{QStringLiteral("U-mains Gain"), 1000, 1000}, {QStringLiteral("U-mains Offset"), 20, 20}};
        HistoryStore::Added added;
        QVERIFY2(store.add(last, &added, &error), qPrintable(error));
    }
    DriftLimits limits;
    if (warning >= 0) {
        for (QString const& key : {QStringLiteral("U-mains Gain"), QStringLiteral("U-mains Offset")})
            limits.setBand(key, {warning, action});
    }

    QString const text = rendered(session, {QStringLiteral("-layout")}, SessionDrift::of(session, store, limits));
    // rendered returns empty when pdftotext is missing, so this test can only skip after
    // rendering.
    if (text.isEmpty())
        QSKIP("pdftotext is not installed");
    for (QString const& line : lines)
        QVERIFY2(countMatches(text, line) == 1, qPrintable(line + QStringLiteral("\n") + text));
    // Only the keys beyond a band are listed.
    QCOMPARE(countMatches(text, QStringLiteral("I-mains Gain\\s+\\S+ \\S+ \\+01:00")), 0);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_SessionReport)
#include "tst_sessionreport.moc"
