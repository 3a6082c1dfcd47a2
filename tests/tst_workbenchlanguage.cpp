// The workbench in another language: the module's dialogs and printed sheet,
// the session report and the run's messages through the built program, with
// the translation it loads itself; Qt's own buttons through the translators
// the program installs.
#include <QDialogButtonBox>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/WorkbenchLanguage.h"
#include "support/WorkbenchProcess.h"

namespace {

using Run = WorkbenchProcess::Result;

// Returns the text of the first value element with the given key in an exported XML file, or an
// empty string when there is none. The key is escaped so that it matches literally inside the
// pattern.
QString exportedValue(QString const& path, QString const& key)
{
    QRegularExpression const row(
        QStringLiteral("<value key=\"%1\">([^<]*)</value>").arg(QRegularExpression::escape(key)));
    return row.match(QString::fromUtf8(WorkbenchProcess::fileBytes(path))).captured(1);
}

} // namespace

class tst_WorkbenchLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sheetFollowsTheLanguage_data();
    void sheetFollowsTheLanguage();
    void headlessActionsWorkOnGermanDialogs();
    void screenshotsShowGermanDialogs();
    void aLanguageWithoutTranslationIsRefused_data();
    void aLanguageWithoutTranslationIsRefused();
    void sessionReportIsGerman();
    void runErrorsAreGerman_data();
    void runErrorsAreGerman();
    void qtButtonsFollowTheLanguage_data();
    void qtButtonsFollowTheLanguage();

private:
    QString path(QString const& name) const { return m_dir->filePath(name); }
    // A run with the given locale variables (the "system" language) set or cleared.
    Run run(QStringList const& arguments, QString const& systemLocale = QString());

    // Fresh for each test function; runs write their exports, PDFs and pictures into it.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_WorkbenchLanguage::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_WorkbenchLanguage::cleanup()
{
    m_dir.reset();
}

// Runs the built workbench with the test's files. It removes the four locale variables the host
// may set and sets LC_ALL alone, to the given locale or to C.UTF-8, so the host's language never
// decides a result. After 60 s it kills the run and returns an untouched Result. A crash gives
// status -1.
Run tst_WorkbenchLanguage::run(QStringList const& arguments, QString const& systemLocale)
{
    WorkbenchProcess const workbench(m_dir->path());
    QProcessEnvironment environment = workbench.environment();
    for (char const* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QLatin1String(name));
    // C.UTF-8 stands for a system with no language the program has a translation for.
    environment.insert(QStringLiteral("LC_ALL"), systemLocale.isEmpty() ? QStringLiteral("C.UTF-8") : systemLocale);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(WorkbenchProcess::program(), workbench.withFiles(arguments));
    Run result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // Output is read only after the process has finished; QProcess has kept it buffered until
    // then.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Each row gives the arguments, the system locale, texts the printed sheet must show, texts it
// must not show, and a pattern for how its date and time are written.
void tst_WorkbenchLanguage::sheetFollowsTheLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("notTexts");
    QTest::addColumn<QString>("dateTime");

    QStringList const german{QStringLiteral("Kalibrierung HV-Einheit"), QStringLiteral("Daten in HPSU / VPSU"),
        QStringLiteral("Daten in HHVS / VHVS")};
    QStringList const english{QStringLiteral("Calibration HV Unit"), QStringLiteral("Data in HPSU / VPSU"),
        QStringLiteral("Data in HHVS / VHVS")};
    // Day, month and year are separated by dots, with a 24-hour time.
    QString const germanDate = QStringLiteral("\\b\\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d:\\d\\d\\b");
    // The date fields are separated by slashes, with a 12-hour time and AM or PM.
    QString const englishDate = QStringLiteral("\\b\\d\\d/\\d\\d/\\d{4}, \\d{1,2}:\\d\\d:\\d\\d [AP]M\\b");
    QStringList const germanArguments{QStringLiteral("--language"), QStringLiteral("de")};

    // An empty locale means the neutral C.UTF-8, so only --language makes this German.
    QTest::newRow("asked-de") << germanArguments << QString() << german << english << germanDate;
    // An explicit --language wins over a German system.
    QTest::newRow("asked-en-on-a-german-system") << QStringList{QStringLiteral("--language"), QStringLiteral("en")}
                                                 << QStringLiteral("de_DE.UTF-8") << english << german << englishDate;
    QTest::newRow("system-de") << QStringList() << QStringLiteral("de_DE.UTF-8") << german << english << germanDate;
    // A system language without a translation is no error: the texts stay as written.
    QTest::newRow("system-fr") << QStringList() << QStringLiteral("fr_FR.UTF-8") << english << german << englishDate;
}

void tst_WorkbenchLanguage::sheetFollowsTheLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, systemLocale);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, notTexts);
    QFETCH(QString, dateTime);

    QString const pdf = path(QStringLiteral("sheet.pdf"));
    Run const result = run(arguments + QStringList{QStringLiteral("--print"), pdf}, systemLocale);
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QString const text = WorkbenchProcess::pdfText(pdf);
    // Checked after the exit status, so a run that failed is still reported even without
    // pdftotext.
    if (text.isEmpty())
        QSKIP("pdftotext is not installed");
    for (QString const& shown : texts)
        QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" not in:\n") + text));
    for (QString const& other : notTexts)
        QVERIFY2(!text.contains(other), qPrintable(other + QStringLiteral(" in:\n") + text));
    QVERIFY2(text.contains(QRegularExpression(dateTime)), qPrintable(text));
    // Parameter names are technical labels: the same in every language.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Surge Counter 2 kV x 100 +\\d"))), qPrintable(text));
}

void tst_WorkbenchLanguage::headlessActionsWorkOnGermanDialogs()
{
    // The runner finds the German warning by its shown title and answers it;
    // the question and the title are the module's, translated.
    Run const result = run({QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("--profile"),
        QStringLiteral("nt9"), QStringLiteral("--vlf-unom"), QStringLiteral("Enable U-nom Gain")});
    // The expected block also checks order: the German warning line is followed directly by the
    // callback line it led to.
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains(QLatin1String("U-nom-Taste: U-nom 40 kV")), qPrintable(result.out));
    QVERIFY2(result.out.contains(QLatin1String("Warnung: U-nom auf 40 kV setzen?\n"
                                               "dc-callback: set U=400 I=12000 (40 kV, 12 mA)\n")),
        qPrintable(result.out));
}

void tst_WorkbenchLanguage::screenshotsShowGermanDialogs()
{
    // Each picture is named after the button that opens its dialog, as it is shown.
    QString const folder = path(QStringLiteral("pictures"));
    Run const result
        = run({QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("--screenshots"), folder});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    // The German names must be there and the English ones for the same dialogs absent; "1-info" is
    // written the same in both languages.
    QStringList const pictures = QDir(folder).entryList({QStringLiteral("*.png")});
    for (char const* name : {"1-info.png", "2-netzteil.png", "9-testfunktionen.png", "8-alarmtest.png"})
        QVERIFY2(pictures.contains(QLatin1String(name)), qPrintable(pictures.join(QLatin1Char(' '))));
    for (char const* name : {"2-psu.png", "9-test-functions.png"})
        QVERIFY2(!pictures.contains(QLatin1String(name)), qPrintable(pictures.join(QLatin1Char(' '))));
}

void tst_WorkbenchLanguage::aLanguageWithoutTranslationIsRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("not-a-language") << QStringLiteral("xx") << QStringLiteral("'xx' is not a language code");
    QTest::newRow("no-translation") << QStringLiteral("fr") << QStringLiteral("no translation for 'fr'");
}

// A refused language exits with status 2, unlike the run errors below, which exit with 1.
void tst_WorkbenchLanguage::aLanguageWithoutTranslationIsRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    Run const result
        = run({QStringLiteral("--language"), code, QStringLiteral("--export"), path(QStringLiteral("out.xml"))});
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains(QStringLiteral("--language: ") + message), qPrintable(result.err));
    // The error names what there is to choose from.
    QVERIFY2(result.err.contains(QLatin1String("(known: de, en)")), qPrintable(result.err));
    // Refused before the module ran: nothing was exported.
    QVERIFY(!QFile::exists(path(QStringLiteral("out.xml"))));
}

// A first run with no --language exports the values as found. A German run then sets the offset
// one higher and writes the session report. If the offset is 5, for example, it sets 6 and the
// report's row reads "U-nom Offset 5 6 +1".
void tst_WorkbenchLanguage::sessionReportIsGerman()
{
    QString const key = QStringLiteral("U-nom Offset");
    Run const found = run({QStringLiteral("--export"), path(QStringLiteral("found.xml"))});
    QVERIFY2(found.status == 0, qPrintable(found.err));
    QString const offset = exportedValue(path(QStringLiteral("found.xml")), key);
    QVERIFY(!offset.isEmpty());

    QString const report = path(QStringLiteral("session.pdf"));
    Run const result = run({QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("--user"),
        QStringLiteral("Techniker B"), QStringLiteral("--set"),
        QStringLiteral("%1=%2").arg(key).arg(offset.toInt() + 1), QStringLiteral("--session-report"), report});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    // What the run says a person reads in German; the module's prompts stay as they are.
    for (QString const& line : {QStringLiteral("Kalibriersitzung begonnen, Journal "),
             QStringLiteral("gesetzt: %1 = %2").arg(key).arg(offset.toInt() + 1),
             QStringLiteral("Sitzungsbericht %1").arg(report), QStringLiteral("Confirm: HHVS.%1: from").arg(key)})
        QVERIFY2(result.out.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + result.out));

    // simplified() turns the PDF's line breaks and spacing into single spaces, so phrases that
    // span table cells or lines still match.
    QString const text = WorkbenchProcess::pdfText(report).simplified();
    if (text.isEmpty())
        QSKIP("pdftotext is not installed");
    // Title, facts, table header, summary, journal with its kinds, and the footer.
    for (QString const& shown : {QStringLiteral("Bericht der Kalibriersitzung"), QStringLiteral("Benutzer Techniker B"),
             QStringLiteral("Seriennummer keine"),
             QStringLiteral("Schlüssel Vorgefunden Hinterlassen Differenz Geändert"),
             QStringLiteral("%1 %2 %3 +1").arg(key, offset).arg(offset.toInt() + 1), QStringLiteral("1 von "),
             QStringLiteral("Werten geändert"), QStringLiteral("Beginn Sitzung begonnen von Techniker B an nt3-full"),
             QStringLiteral("Ergebnis Knoten "), QStringLiteral("Ende Sitzung beendet, 1 von"),
             QStringLiteral("Seite 1 von ")})
        QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" not in:\n") + text));
    // The English versions of the same texts must not appear anywhere in the report.
    for (QString const& english : {QStringLiteral("Calibration session"), QStringLiteral("As found"),
             QStringLiteral("values changed"), QStringLiteral("Session started"), QStringLiteral("Page ")})
        QVERIFY2(!text.contains(english), qPrintable(english + QStringLiteral(" in:\n") + text));
}

// The test's folder is known only when the test itself runs, so the row carries DIR/ and the test
// fills in the path.
void tst_WorkbenchLanguage::runErrorsAreGerman_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown-key") << QStringList{QStringLiteral("--set"), QStringLiteral("No Such Key=3")}
                                 << QStringLiteral("'No Such Key=3' kann nicht gesetzt werden: unbekannter Schlüssel "
                                                   "'No Such Key'");
    QTest::newRow("missing-file") << QStringList{QStringLiteral("--import"), QStringLiteral("/nonexistent/cal.xml"),
        QStringLiteral("--confirm"), QStringLiteral("all")}
                                  << QStringLiteral("/nonexistent/cal.xml kann nicht gelesen werden: die Datei gibt "
                                                    "es nicht");
    QTest::newRow("no-session-to-report") << QStringList{QStringLiteral("--session-report"),
        QStringLiteral("DIR/none.pdf")} << QStringLiteral("--session-report: keine Kalibriersitzung in diesem Lauf");
}

void tst_WorkbenchLanguage::runErrorsAreGerman()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("DIR/"), m_dir->path() + QLatin1Char('/'));
    Run const result = run(QStringList{QStringLiteral("--language"), QStringLiteral("de")} + arguments);
    // Run errors exit with status 1, and the translated message comes first on standard error
    // after the program's name.
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith(QStringLiteral("loncal-workbench: ") + message), qPrintable(result.err));
}

void tst_WorkbenchLanguage::qtButtonsFollowTheLanguage_data()
{
    QTest::addColumn<bool>("qtHasTheLanguage");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("open");
    QTest::newRow("qt-translation-installed") << true << QStringLiteral("Abbrechen") << QStringLiteral("Öffnen");
    QTest::newRow("qt-translation-missing") << false << QStringLiteral("Cancel") << QStringLiteral("Open");
}

void tst_WorkbenchLanguage::qtButtonsFollowTheLanguage()
{
    QFETCH(bool, qtHasTheLanguage);
    QFETCH(QString, cancel);
    QFETCH(QString, open);
    QString const qtFolder = qtHasTheLanguage ? QLibraryInfo::location(QLibraryInfo::TranslationsPath) : m_dir->path();
    if (qtHasTheLanguage)
        QVERIFY2(QFile::exists(QDir(qtFolder).filePath(QStringLiteral("qtbase_de.qm"))),
            "Qt's German texts are missing: install qttranslations5-l10n");
    QLocale const before;
    {
        // The object lives only inside this block; once it is destroyed, its translations must be
        // gone, as the last check shows.
        WorkbenchLanguage language({QStringLiteral(LONCAL_TRANSLATIONS_BUILD_DIR)}, qtFolder);
        QString error;
        QVERIFY2(language.install(QStringLiteral("de"), &error), qPrintable(error));
        // The workbench's own texts are German either way.
        QCOMPARE(QCoreApplication::translate("SessionReport", "Values"), QStringLiteral("Werte"));
        // Qt's standard buttons, as the stick chooser and the message boxes show them.
        QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        // The ampersand marks a shortcut letter and is removed before the text is compared.
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), open);
        // Without Qt's file the workbench runs on and names what is missing, once.
        if (qtHasTheLanguage)
            QVERIFY2(language.notice().isEmpty(), qPrintable(language.notice()));
        else
            QVERIFY2(language.notice().contains(QLatin1String("qtbase_de.qm"))
                    && language.notice().contains(QLatin1String("qttranslations5-l10n")),
                qPrintable(language.notice()));
    }
    QLocale::setDefault(before);
    // Gone with the object: the next suite starts in English.
    QCOMPARE(QCoreApplication::translate("SessionReport", "Values"), QStringLiteral("Values"));
}

QTEST_MAIN(tst_WorkbenchLanguage)
#include "tst_workbenchlanguage.moc"
