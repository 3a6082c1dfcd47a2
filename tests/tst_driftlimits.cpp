/*
 * Data-driven Qt Test suite for DriftLimits. Each *_data slot builds a table of rows, and the slot
 * of the same name fetches one row at a time and checks it. parse() gets bytes directly, with the
 * file name its messages must start with; read() gets real files in a temporary folder; level()
 * and levelText() are judged against bands set in code.
 */
#include <QtTest>

#include "history/DriftLimits.h"

// A limits file says how far a constant may move between two calibrations:
// both formats read to the same bands, every malformed file is refused with
// its cause and line, and a step is judged against the bands.
class tst_DriftLimits : public QObject
{
    Q_OBJECT

private slots:
    void readsBothFormats_data();
    void readsBothFormats();
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void refusesUnreadableAndOversizedFiles();
    void judgesSteps_data();
    void judgesSteps();
};

void tst_DriftLimits::readsBothFormats_data()
{
    QTest::addColumn<QByteArray>("content");

    // Within a key, the bands may come in either order, a band of 0 is allowed, and the empty
    // string is a key like any other.
    QTest::newRow("json") << QByteArray(R"({"U-mains Offset": {"warning": 3, "action": 6},
        "I-int Comp. 80 kV": {"action": 40, "warning": 0}, "": {"warning": 1, "action": 1}})");
    // Keys with spaces, dots and parentheses as written; quotes name the empty key.
    QTest::newRow("ini") << QByteArray("; bands per key\r\n"
                                       "[U-mains Offset]\r\n"
                                       "warning = 3\r\n"
                                       "action=6\r\n"
                                       "\n"
                                       "# the compensation may move more\n"
                                       "[I-int Comp. 80 kV]\n"
                                       "action=40\n"
                                       "warning=0\n"
                                       "[\"\"]\n"
                                       "warning=1\n"
                                       "action=1\n");
    // A UTF-8 byte order mark before the JSON must be passed over; the bands are the same as in
    // the other two rows.
    QTest::newRow("json-with-bom") << QByteArray("\xEF\xBB\xBF{\"U-mains Offset\": {\"warning\": 3, \"action\": 6},"
                                                 "\"I-int Comp. 80 kV\": {\"warning\": 0, \"action\": 40},"
                                                 "\"\": {\"warning\": 1, \"action\": 1}}");
}

void tst_DriftLimits::readsBothFormats()
{
    QFETCH(QByteArray, content);
    DriftLimits limits;
    QString error;
    // "limits" is only the name that error messages would begin with; nothing is read from disk.
    QVERIFY2(DriftLimits::parse(content, QStringLiteral("limits"), &limits, &error), qPrintable(error));
    // The keys come back sorted (the empty key first, then "I" before "U"), not in file order, so
    // all three rows give the same list.
    QCOMPARE(limits.bands().keys(),
        (QStringList{QString(), QStringLiteral("I-int Comp. 80 kV"), QStringLiteral("U-mains Offset")}));
    QCOMPARE(limits.band(QStringLiteral("U-mains Offset")).warning, 3);
    QCOMPARE(limits.band(QStringLiteral("U-mains Offset")).action, 6);
    QCOMPARE(limits.band(QStringLiteral("I-int Comp. 80 kV")).warning, 0);
    QCOMPARE(limits.band(QStringLiteral("I-int Comp. 80 kV")).action, 40);
    QCOMPARE(limits.band(QString()).action, 1);
}

void tst_DriftLimits::refusesMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // The whole message is compared: the name given to parse(), the cause, and for INI a "(line
    // N)" suffix.
    QTest::addColumn<QString>("message");

    // A misspelt key is refused; JSON messages carry no line number, and INI messages carry the
    // line of the group.
    QTest::newRow("unknown-key-json") << QByteArray(R"({"U-mains Ofset": {"warning": 1, "action": 2}})")
                                      << "limits.json: unknown key \"U-mains Ofset\"";
    QTest::newRow("unknown-key-ini") << QByteArray(
        "[U-mains Offset]\nwarning=1\naction=2\n\n[Nonsense]\nwarning=1\naction=2\n")
                                     << "limits.json: unknown key \"Nonsense\" (line 5)";
    QTest::newRow("negative-json")
        << QByteArray(R"({"U-mains Offset": {"warning": -1, "action": 2}})")
        << "limits.json: the warning band of \"U-mains Offset\" is not a whole number of 0 or more: \"-1\"";
    QTest::newRow("fraction-json")
        << QByteArray(R"({"U-mains Offset": {"warning": 1, "action": 2.5}})")
        << "limits.json: the action band of \"U-mains Offset\" is not a whole number of 0 or more: \"2.5\"";
    // A band given as text is quoted as the JSON of its entry, not as the bare value.
    QTest::newRow("text-band-json")
        << QByteArray(R"({"U-mains Offset": {"warning": "1", "action": 2}})")
        << "limits.json: the warning band of \"U-mains Offset\" is not a whole number of 0 or more: "
           "\"{\"warning\":\"1\"}\"";
    QTest::newRow("negative-ini")
        << QByteArray("[U-mains Offset]\nwarning=-1\naction=2\n")
        << "limits.json: the warning band of \"U-mains Offset\" is not a whole number of 0 or more: \"-1\" (line 2)";
    QTest::newRow("fraction-ini")
        << QByteArray("[U-mains Offset]\nwarning=1\naction=2.0\n")
        << "limits.json: the action band of \"U-mains Offset\" is not a whole number of 0 or more: \"2.0\" (line 3)";
    // The bands are checked against each other per key, so the line is that of the [KEY] header
    // (1), not of either entry.
    QTest::newRow("warning-above-action")
        << QByteArray("[U-mains Offset]\nwarning=7\naction=6\n")
        << "limits.json: the key \"U-mains Offset\" has a warning band (7) above its action band (6) (line 1)";
    // A key with only one of its two bands is refused rather than given a default.
    QTest::newRow("band-missing") << QByteArray(R"({"U-mains Offset": {"warning": 1}})")
                                  << "limits.json: the key \"U-mains Offset\" needs both a warning and an action band";
    QTest::newRow("unknown-entry-json")
        << QByteArray(R"({"U-mains Offset": {"warning": 1, "action": 2, "warn": 1}})")
        << "limits.json: the key \"U-mains Offset\" has an unknown entry \"warn\"; it takes "
           "\"warning\" and \"action\"";
    QTest::newRow("entry-before-group") << QByteArray("; bands\nwarning=1\n[U-mains Offset]\n")
                                        << "limits.json: \"warning\" stands before the first [KEY] (line 2)";
    QTest::newRow("key-twice-ini") << QByteArray(
        "[U-mains Offset]\nwarning=1\naction=2\n[U-mains Offset]\nwarning=1\naction=2\n")
                                   << "limits.json: the key \"U-mains Offset\" is given twice (line 4)";
    // A file that begins like JSON is judged as JSON, and the parser's own cause and line are
    // passed on.
    QTest::newRow("broken-json") << QByteArray("{\n\"U-mains Offset\": {\"warning\": 1,\n}\n")
                                 << "limits.json: not valid JSON: object is missing after a comma (line 3)";
    QTest::newRow("json-array") << QByteArray(R"([{"U-mains Offset": {"warning": 1, "action": 2}}])")
                                << "limits.json: the JSON is not an object of keys";
    QTest::newRow("bad-line-ini") << QByteArray("[U-mains Offset]\nwarning 1\n")
                                  << "limits.json: neither [KEY] nor NAME=VALUE: \"warning 1\" (line 2)";
    QTest::newRow("neither") << QByteArray("U-mains Offset: 3, 6\n")
                             << "limits.json: neither JSON (an object of keys) nor INI ([KEY] groups)";
    // The explicit length keeps the NUL byte and the bytes after it, which the string-literal
    // constructor would cut off at the NUL.
    QTest::newRow("binary") << QByteArray("[a]\0\x01\x02", 6)
                            << "limits.json: neither JSON nor INI (it holds binary data)";
    // Blank lines and comments alone are refused: a limits file must give at least one band.
    QTest::newRow("empty") << QByteArray("\n; nothing\n") << "limits.json: it gives no band";
}

void tst_DriftLimits::refusesMalformedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    DriftLimits limits;
    // This band, set in advance, must survive every refused file, as checked below.
    limits.setBand(QStringLiteral("U-mains Gain"), {1, 2});
    QString error;
    QVERIFY(!DriftLimits::parse(content, QStringLiteral("limits.json"), &limits, &error));
    QCOMPARE(error, message);
    // A refused file leaves the limits as they were.
    QCOMPARE(limits.bands().keys(), QStringList{QStringLiteral("U-mains Gain")});
}

void tst_DriftLimits::refusesUnreadableAndOversizedFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DriftLimits limits;
    QString error;

    QString const missing = dir.filePath(QStringLiteral("missing.ini"));
    QVERIFY(!DriftLimits::read(missing, &limits, &error));
    QVERIFY2(error.startsWith(missing + QStringLiteral(": cannot be read: ")), qPrintable(error));

    // A directory is refused as unreadable too; only the start of the message is checked here.
    QVERIFY(!DriftLimits::read(dir.path(), &limits, &error));
    QVERIFY2(error.startsWith(dir.path() + QStringLiteral(": cannot be read")), qPrintable(error));

    // A valid file padded with comments past the limit: refused for its size alone.
    QString const large = dir.filePath(QStringLiteral("large.ini"));
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[U-mains Offset]\nwarning=1\naction=2\n");
    // Each line is 1025 bytes ("; ", 1022 x, newline), so 1024 of them make 1,049,600 bytes, plus
    // 36 of header, past the 1048576-byte limit.
    QByteArray const comment = "; " + QByteArray(1022, 'x') + '\n';
    for (int i = 0; i < 1024; ++i)
        file.write(comment);
    file.close();
    QVERIFY(!DriftLimits::read(large, &limits, &error));
    QCOMPARE(error, large + QStringLiteral(": larger than 1048576 bytes; a limits file lists a few keys"));

    QString const good = dir.filePath(QStringLiteral("good.ini"));
    // The same QFile is reopened and truncated, then renamed, so the good file is the former large
    // one with small contents.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[U-mains Offset]\nwarning=1\naction=2\n");
    file.close();
    QVERIFY(file.rename(good));
    // A read succeeds after the refusals above on the same DriftLimits object.
    QVERIFY2(DriftLimits::read(good, &limits, &error), qPrintable(error));
    QCOMPARE(limits.band(QStringLiteral("U-mains Offset")).action, 2);
}

void tst_DriftLimits::judgesSteps_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("level");

    // The levels are stored as int, since the column type is int.
    auto const within = int(DriftLimits::Level::Within);
    auto const warning = int(DriftLimits::Level::Warning);
    auto const action = int(DriftLimits::Level::Action);
    // Bands 3 and 6: a step of exactly a band is still inside it, in either direction.
    QTest::newRow("zero") << "U-mains Offset" << qint64(0) << within;
    // A step that equals a band counts as inside it: -3 against a warning band of 3 is Within, and
    // 6 against an action band of 6 is only Warning.
    QTest::newRow("at-warning") << "U-mains Offset" << qint64(-3) << within;
    QTest::newRow("past-warning-up") << "U-mains Offset" << qint64(4) << warning;
    QTest::newRow("past-warning-down") << "U-mains Offset" << qint64(-4) << warning;
    QTest::newRow("at-action") << "U-mains Offset" << qint64(6) << warning;
    QTest::newRow("past-action") << "U-mains Offset" << qint64(-7) << action;
    // The most negative qint64 has no positive counterpart in qint64, yet it must still be judged
    // Action.
    QTest::newRow("most-negative") << "U-mains Offset" << std::numeric_limits<qint64>::min() << action;
    // A band of zero: any move at all is a warning.
    QTest::newRow("zero-band") << "Cascade" << qint64(1) << warning;
    // A key without a band is never judged, whatever the step: even 1000000 is Within.
    QTest::newRow("no-band") << "U-mains Gain" << qint64(1000000) << within;
}

void tst_DriftLimits::judgesSteps()
{
    QFETCH(QString, key);
    QFETCH(qint64, step);
    QFETCH(int, level);
    DriftLimits limits;
    // Bands are given as {warning, action}.
    limits.setBand(QStringLiteral("U-mains Offset"), {3, 6});
    limits.setBand(QStringLiteral("Cascade"), {0, 2});
    QCOMPARE(int(limits.level(key, step)), level);
    // levelText() gives an empty text for Within, and "warning" or "action" for the other two
    // levels.
    QCOMPARE(DriftLimits::levelText(limits.level(key, step)),
        QString::fromLatin1(level == int(DriftLimits::Level::Within) ? ""
                : level == int(DriftLimits::Level::Warning)          ? "warning"
                                                                     : "action"));
}

// Runs with a QCoreApplication: the suite needs no GUI.
QTEST_GUILESS_MAIN(tst_DriftLimits)
#include "tst_driftlimits.moc"
