// The workbench's window on a screen of a given size, looked at by the
// program's own --check-window: what does not fit is named.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WorkbenchProcess.h"

class tst_WorkbenchFit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowCheckNamesWhatLiesOutsideTheScreen_data();
    void windowCheckNamesWhatLiesOutsideTheScreen();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_WorkbenchFit::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_WorkbenchFit::cleanup()
{
    m_dir.reset();
}

void tst_WorkbenchFit::windowCheckNamesWhatLiesOutsideTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("faults"); // each is told, and no other fault of the layout
    QTest::newRow("small-touch-screen") << QStringLiteral("1024x600") << QStringList();
    // Info is 960 pixels wide: on a narrower screen its "Print" is out of reach.
    QTest::newRow("narrower-than-info") << QStringLiteral("800x500")
                                        << QStringList{QStringLiteral("the \"Info\" dialog lies outside the screen"),
                                               QStringLiteral(
                                                   "the \"Info\" dialog's button \"Print (PDF)\" is out of sight")};
}

void tst_WorkbenchFit::windowCheckNamesWhatLiesOutsideTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, faults);
    // Without a display the window is laid out for the screen size given.
    WorkbenchProcess::Result const result
        = WorkbenchProcess(m_dir->path())
              .run({QStringLiteral("--screen-size"), screen, QStringLiteral("--check-window")});
    QVERIFY2(result.out.contains(QLatin1String("window check:"))
            || result.err.contains(QStringLiteral("the window check on the %1 screen").arg(screen)),
        qPrintable(result.err));
    QVERIFY2(!result.err.contains(QLatin1String("the tour stopped")), qPrintable(result.err));
    QStringList const layoutFaults
        = result.err.split(QLatin1Char('\n'))
              .filter(QRegularExpression(
                  QStringLiteral("outside the screen|out of sight|out of reach|beside the dialog|rows of its table")));
    QCOMPARE(layoutFaults.size(), faults.size());
    for (QString const& fault : faults)
        QVERIFY2(result.err.contains(fault), qPrintable(result.err));
}

QTEST_GUILESS_MAIN(tst_WorkbenchFit)
#include "tst_workbenchfit.moc"
