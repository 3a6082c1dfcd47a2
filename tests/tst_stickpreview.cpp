// What the stick chooser and --preview tell about a calibration file before a
// load: the values it would change, and why the module would refuse it.
#include <QTemporaryDir>
#include <QtTest>

#include "app/session/StickPreview.h"
#include "data/LonCalibrationTypes.h"

using namespace LonCalibrationTypes;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// A calibration document with one value a line, the first on line 2.
QString document(Pairs const& values)
{
    QString text = QStringLiteral("<calibration>\n");
    for (auto const& value : values)
        text += QStringLiteral("<value key=\"%1\">%2</value>\n").arg(value.first, value.second);
    return text + QStringLiteral("</calibration>\n");
}

// The instrument of every case: a few values, no surge counters.
QMap<int, QString> instrument()
{
    // These are the before-values of every row: gain 11 gives "11 -> 12", "Enable Comp." 1 gives
    // "1 -> 5", and a surge counter, absent here, shows its before-value as "-" and falls among
    // the not-held rows.
    return {{UMainsGain, QStringLiteral("11")}, {UMainsOffset, QStringLiteral("3")}, {UNomOffset, QStringLiteral("2")},
        {EnableComp, QStringLiteral("1")}};
}

// Rows are compared as the strings StickPreview::rowText makes of them, so a failing QCOMPARE
// prints the differing lines.
QStringList rowTexts(QList<StickPreview::Row> const& rows)
{
    QStringList texts;
    for (StickPreview::Row const& row : rows)
        texts << StickPreview::rowText(row);
    return texts;
}

} // namespace

// Registered so the Verdict enum can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(StickPreview::Verdict)

class tst_StickPreview : public QObject
{
    Q_OBJECT

private slots:
    void judgesAFileByTheModulesRules_data();
    void judgesAFileByTheModulesRules();
    void aFileTheStickCannotReadIsNamed();
};

// Every row is judged against the same instrument, and only the text and the network type vary.
// The expected changed and not-held rows are in rowText form, and equal counts the values that
// match the instrument.
void tst_StickPreview::judgesAFileByTheModulesRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("networkType");
    QTest::addColumn<StickPreview::Verdict>("verdict");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<int>("equal");
    QTest::addColumn<QStringList>("notHeld");
    QTest::addColumn<QString>("said"); // in the reason, else in the notices

    using V = StickPreview::Verdict;
    QString const gain = QStringLiteral("U-mains Gain");
    // Gain 12 differs from 11 and is changed, offset 3 matches and counts as equal, and the surge
    // counter is offered though the instrument has none.
    QTest::newRow("changed-equal-not-held")
        << document({{gain, QStringLiteral("12")}, {QStringLiteral("U-mains Offset"), QStringLiteral("3")},
               {QStringLiteral("Surge Counter 2 kV"), QStringLiteral("5")}})
        << 1 << V::Taken << QStringList{QStringLiteral("U-mains Gain: 11 -> 12")} << 1
        << QStringList{QStringLiteral("Surge Counter 2 kV: - -> 5")} << QString();
    // With every value equal, the file is still Taken and simply offers nothing.
    QTest::newRow("nothing-differs") << document(
        {{gain, QStringLiteral("11")}, {QStringLiteral("U-mains Offset"), QStringLiteral("3")}})
                                     << 1 << V::Taken << QStringList() << 2 << QStringList() << QString();
    // The module passes a value it does not hold over without looking at its field.
    QTest::newRow("not-held-beyond-its-field")
        << document({{QStringLiteral("Surge Counter 2 kV"), QStringLiteral("999999")}}) << 1 << V::Taken
        << QStringList() << 0 << QStringList{QStringLiteral("Surge Counter 2 kV: - -> 999999")} << QString();
    // One bad value refuses the whole file, so the valid gain of 12 is not listed as changed and
    // equal stays 0.
    QTest::newRow("out-of-range")
        << document({{gain, QStringLiteral("12")}, {QStringLiteral("U-nom Offset"), QStringLiteral("500")}}) << 1
        << V::Invalid << QStringList() << 0 << QStringList()
        << QStringLiteral("\"U-nom Offset\" = 500 (line 3) is outside what its field holds, -128 to 127");
    // The compensation flag is a byte of the HV source in network type 3, a flag elsewhere.
    QTest::newRow("field-of-network-type-3")
        << document({{QStringLiteral("Enable Comp."), QStringLiteral("5")}}) << 3 << V::Taken
        << QStringList{QStringLiteral("Enable Comp.: 1 -> 5")} << 0 << QStringList() << QString();
    // The same file under network type 1 meets the flag's 0 to 1 range and is refused.
    QTest::newRow("field-of-network-type-1")
        << document({{QStringLiteral("Enable Comp."), QStringLiteral("5")}}) << 1 << V::Invalid << QStringList() << 0
        << QStringList() << QStringLiteral("\"Enable Comp.\" = 5 (line 2) is outside what its field holds, 0 to 1");
    // The last occurrence wins, so 13 is offered and not 12. The repeat is only a notice, so the
    // verdict stays Taken.
    QTest::newRow("key-given-twice")
        << document({{gain, QStringLiteral("12")}, {gain, QStringLiteral("13")}}) << 1 << V::Taken
        << QStringList{QStringLiteral("U-mains Gain: 11 -> 13")} << 0 << QStringList()
        << QStringLiteral("\"U-mains Gain\" is given more than once (lines 2, 3); the module offers 13");
    // A later value equal to the instrument's leaves the earlier differing one offered.
    QTest::newRow("key-given-twice-equal-last")
        << document({{gain, QStringLiteral("12")}, {gain, QStringLiteral("11")}}) << 1 << V::Taken
        << QStringList{QStringLiteral("U-mains Gain: 11 -> 12")} << 0 << QStringList()
        << QStringLiteral("the module offers 12");
    // The later value 300 is checked too, and it refuses the file even though the earlier 12
    // passed.
    QTest::newRow("out-of-range-after-a-repeat")
        << document({{gain, QStringLiteral("12")}, {gain, QStringLiteral("300")}}) << 1 << V::Invalid << QStringList()
        << 0 << QStringList() << QStringLiteral("\"U-mains Gain\" = 300 (line 3)");
    QString const whole
        = document({{gain, QStringLiteral("12")}, {QStringLiteral("U-mains Offset"), QStringLiteral("3")}});
    QTest::newRow("truncated") << whole.left(whole.indexOf(QLatin1String("U-mains Offset"))) << 1 << V::ShowsNothing
                               << QStringList() << 0 << QStringList()
                               << QStringLiteral("the file is cut short: its document ends unfinished at line 3");
    // Whitespace and blank lines alone count as an empty file, not as a cut-short one.
    QTest::newRow("blank") << QStringLiteral(" \n\n") << 1 << V::ShowsNothing << QStringList() << 0 << QStringList()
                           << QStringLiteral("the file is empty");
    // A mismatched closing tag is told apart from a cut-short file and is reported as malformed
    // XML.
    QTest::newRow("broken-not-short") << QStringLiteral(
        "<calibration><value key=\"U-mains Gain\">1</valu></calibration>")
                                      << 1 << V::ShowsNothing << QStringList() << 0 << QStringList()
                                      << QStringLiteral("not well-formed XML");
    // An unknown key refuses the file in the same way as a value out of range.
    QTest::newRow("unknown-key") << document(
        {{gain, QStringLiteral("12")}, {QStringLiteral("Bogus"), QStringLiteral("1")}})
                                 << 1 << V::Invalid << QStringList() << 0 << QStringList()
                                 << QStringLiteral("unknown key \"Bogus\" (line 3)");
    QTest::newRow("refused-by-the-guard")
        << QStringLiteral("<!DOCTYPE calibration>\n") + document({{gain, QStringLiteral("12")}}) << 1 << V::Invalid
        << QStringList() << 0 << QStringList() << QStringLiteral("a document type declaration (line 1)");
}

void tst_StickPreview::judgesAFileByTheModulesRules()
{
    QFETCH(QString, text);
    QFETCH(int, networkType);
    QFETCH(StickPreview::Verdict, verdict);
    QFETCH(QStringList, changed);
    QFETCH(int, equal);
    QFETCH(QStringList, notHeld);
    QFETCH(QString, said);

    // The network type picks the field a value is checked against, as the two "Enable Comp." rows
    // show.
    StickPreview const preview = StickPreview::ofText(text, instrument(), networkType);
    QCOMPARE(preview.verdict(), verdict);
    QCOMPARE(rowTexts(preview.changed()), changed);
    QCOMPARE(preview.equal(), equal);
    QCOMPARE(rowTexts(preview.notHeld()), notHeld);

    // The full report, under any file name, must contain the verdict line.
    QString const shown = preview.text(QStringLiteral("file.xml"));
    QVERIFY2(shown.contains(preview.verdictText()), qPrintable(shown));
    // A taken file has no reason. Its notices carry said, or are empty when said is empty, and
    // every changed or not-held row appears in the report on a line of its own, indented by two
    // spaces.
    if (preview.taken()) {
        QVERIFY(preview.reason().isEmpty());
        QString const notices = preview.notices().join(QLatin1Char('\n'));
        QVERIFY2(said.isEmpty() ? notices.isEmpty() : notices.contains(said), qPrintable(notices));
        for (QString const& row : changed + notHeld)
            QVERIFY2(shown.contains(QStringLiteral("  %1\n").arg(row)), qPrintable(shown));
    } else {
        // A refused or unshowable file puts said in both its reason and its verdict line.
        QVERIFY2(preview.reason().contains(said), qPrintable(preview.reason()));
        QVERIFY2(preview.verdictText().contains(said), qPrintable(preview.verdictText()));
        // What the module does with it: no dialog at all, or "Invalid file".
        QCOMPARE(preview.verdictText().contains(QLatin1String("\"Invalid file\"")),
            verdict == StickPreview::Verdict::Invalid);
    }
}

void tst_StickPreview::aFileTheStickCannotReadIsNamed()
{
    // A fresh temporary directory makes sure the file name does not exist, and the directory is
    // removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString const missing = dir.filePath(QStringLiteral("gone.xml"));
    StickPreview const preview = StickPreview::ofFile(missing, instrument(), 1);
    QCOMPARE(preview.verdict(), StickPreview::Verdict::Unreadable);
    QVERIFY2(preview.verdictText().contains(missing), qPrintable(preview.verdictText()));
}

// The preview needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_StickPreview)
#include "tst_stickpreview.moc"
