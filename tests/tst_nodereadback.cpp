// Reading every node back over the bus: every variable a receiver listens to
// is asked, and what a lossy bus lost is asked again until it answers.
#include <QSet>
#include <QtTest>

#include "app/session/NodeReadBack.h"
#include "host/ILonEvent.h"
#include "host/NVData.h"
#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"

namespace {

class Listener : public ILonEvent
{
public:
    void nvReceived(unsigned short nvId, NVData const&) override
    {
        QMutexLocker lock(&mutex);
        ids.insert(nvId);
    }
    QSet<unsigned short> received() const
    {
        QMutexLocker lock(&mutex);
        return ids;
    }

    mutable QMutex mutex;
    QSet<unsigned short> ids;
};

} // namespace

class tst_NodeReadBack : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryListenedVariable_data();
    void readsEveryListenedVariable();
};

void tst_NodeReadBack::readsEveryListenedVariable_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("minimumRounds");
    QTest::newRow("quiet bus") << QString() << true << 1;
    // Half the answers lost: asked again until every one came.
    QTest::newRow("lossy bus") << QStringLiteral("loss=0.5,seed=3") << true << 2;
    QTest::newRow("dead bus") << QStringLiteral("loss=1") << false << NodeReadBack::DefaultRounds;
    QTest::newRow("one record cut short") << QStringLiteral("short=0x127B") << false << NodeReadBack::DefaultRounds;
}

void tst_NodeReadBack::readsEveryListenedVariable()
{
    QFETCH(QString, faults);
    QFETCH(bool, complete);
    QFETCH(int, minimumRounds);
    InstrumentProfile const& profile = *InstrumentProfile::find(QStringLiteral("nt3-full"));
    LonSimulator lon;
    lon.applyProfile(profile);
    LonSimulator::Faults parsed;
    QString error;
    QVERIFY2(LonSimulator::Faults::parse(faults, &parsed, &error), qPrintable(error));
    lon.setFaults(parsed);
    lon.setAutoAnswer(true);
    QSharedPointer<Listener> listener(new Listener);
    // 0x1275 is the older PSU's record: this instrument holds none, so it is not asked.
    QList<unsigned short> const listened{0x1275, 0x127B, 0x1375, 0x1975};
    QSet<unsigned short> const held{0x127B, 0x1375, 0x1975};
    for (unsigned short const id : listened)
        lon.registerEvent(id, listener);

    NodeReadBack::Result const read = NodeReadBack::run(lon, profile);
    QCOMPARE(read.complete, complete);
    QVERIFY2(read.rounds >= minimumRounds, qPrintable(QString::number(read.rounds)));
    QVERIFY(read.rounds <= NodeReadBack::DefaultRounds);
    if (complete) {
        QVERIFY(read.missing.isEmpty());
        QCOMPARE(listener->received(), held);
    } else {
        QVERIFY(!read.missing.isEmpty());
        QVERIFY2(read.missing.join(QLatin1Char(' ')).contains(QStringLiteral("0x127b")),
            qPrintable(read.missing.join(QLatin1Char(' '))));
    }
    // Only what the module listens to and the instrument holds is asked.
    for (unsigned short const id : lon.polls())
        QVERIFY(held.contains(id));
    lon.setAutoAnswer(false);
}

QTEST_MAIN(tst_NodeReadBack)
#include "tst_nodereadback.moc"
