/*
 * Tests PlotPanel by feeding it LonSimulator delivery records directly, each with a time in ms, a
 * variable id and the bytes of an NVData built by the helpers below. Curves are found by their
 * "name [unit]" title. Sample x values are seconds relative to the newest record, and y values are
 * in display units. The tests cover which parameters are shown, the time window and point cap,
 * pause, and saving a picture. Each test gets a new host widget and temporary folder, and cleanup
 * deletes both and requires that no top-level widget is left.
 */
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include "app/window/PlotPanel.h"
#include "host/DialogWindow.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"
#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"

using namespace LonCalibrationTypes;

namespace {

using Record = LonSimulator::Record;

// Wraps an NVData's bytes as a delivery at timeMs, so the panel decodes it as if it had arrived on
// the bus.
Record delivery(qint64 timeMs, unsigned short nvId, NVData const& data)
{
    return Record{Record::Delivery, timeMs, nvId, data.bytes(), false};
}

NVData shortValue(short value)
{
    NVData data;
    data.setShortValue(value);
    return data;
}

// Only the voltage varies; the fixed fields give the 1.5 A that the mains-current row expects.
NVData psuMains(short voltage)
{
    NVData data;
    data.setNVH_MMEAS_3({0, voltage, 150, 60, 240});
    return data;
}

// uRef is the third field; the row below reads -2800 as 28.0 kV.
NVData vlf(short uRef)
{
    NVData data;
    data.setNVS_VMEAS({0, 0, uRef, -2790, -450});
    return data;
}

// Matches curves by full title text and returns null when none has it.
QwtPlotCurve* curve(PlotPanel const& panel, QString const& title)
{
    const QwtPlotItemList items = panel.plot()->itemList(QwtPlotItem::Rtti_PlotCurve);
    for (QwtPlotItem* item : items) {
        if (item->title().text() == title)
            return static_cast<QwtPlotCurve*>(item);
    }
    return nullptr;
}

// Returns an empty list for a null curve, so a missing curve fails the comparison instead of
// crashing.
QVector<QPointF> samples(QwtPlotCurve const* curve)
{
    QVector<QPointF> points;
    for (size_t i = 0; curve != nullptr && i < curve->dataSize(); ++i)
        points.append(curve->sample(static_cast<int>(i)));
    return points;
}

// Keeps the given order, because shownParameters is compared as an ordered list.
QList<PlotPanel::Parameter> parameters(std::initializer_list<int> numbers)
{
    QList<PlotPanel::Parameter> list;
    for (int number : numbers)
        list.append(static_cast<PlotPanel::Parameter>(number));
    return list;
}

} // namespace

// The live plot: decoded values in the units the dialogs show, the open
// dialog's values by default, a bounded window of time, pause, pictures.
class tst_PlotPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plotsDecodedValuesInTheirUnits_data();
    void plotsDecodedValuesInTheirUnits();
    void followsTheOpenDialogUntilAValueIsPicked();
    void keepsOnlyTheWindow();
    void pauseFreezesTheViewWhileValuesAreCollected();
    void savesThePictureWholeOrNotAtAll_data();
    void savesThePictureWholeOrNotAtAll();

private:
    LonSimulator m_lon;
    QWidget* m_host = nullptr; // where the module's dialogs open
    QTemporaryDir* m_folder = nullptr;
};

// The profile is applied once for the whole suite; every panel shares this simulator.
void tst_PlotPanel::initTestCase()
{
    m_lon.applyProfile(*InstrumentProfile::find(InstrumentProfile::defaultName()));
}

void tst_PlotPanel::init()
{
    // The panels and the dialogs of the following test are built on this widget.
    m_host = new QWidget;
    m_host->setObjectName(QStringLiteral("MainWindow"));
    m_folder = new QTemporaryDir;
}

void tst_PlotPanel::cleanup()
{
    // Deleting the host also deletes any dialog or panel parented to it.
    delete m_host;
    delete m_folder;
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_PlotPanel::plotsDecodedValuesInTheirUnits_data()
{
    QTest::addColumn<int>("nvId");
    QTest::addColumn<NVData>("data");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("value");

    // 2314 reads as 231.4 V; the U-int row likewise turns 3210 into 32.1 kV.
    QTest::newRow("mains-voltage") << 0x1269 << psuMains(2314) << int(MainsVoltage) << "Mains Voltage [V]" << 231.4;
    QTest::newRow("mains-current") << 0x1269 << psuMains(2314) << int(MainsCurrentInt) << "Mains Current (int) [A]"
                                   << 1.5;
    QTest::newRow("u-int-hv-source") << 0x136C << shortValue(3210) << int(UInt) << "U-int [kV]" << 32.1;
    NVData hvDc;
    hvDc.setNVH_CMEAS_RHVS({0, 321, 85, 100, {0, 0}, 15});
    // The HV DC unit reports its voltages with one decimal.
    QTest::newRow("u-int-hv-dc-unit") << 0x2392 << hvDc << int(UInt) << "U-int [kV]" << 32.1;
    // The same record's 85 plots as 850.0 µA.
    QTest::newRow("i-int-hv-dc-unit") << 0x2392 << hvDc << int(IInt) << QString::fromUtf8("I-int [\u00B5A]") << 850.0;
    NVData insulation;
    insulation.setInsulationResistance({2, 5000, 12});
    QTest::newRow("r-iso") << 0x1622 << insulation << int(RIso) << QString::fromUtf8("R-iso [k\u03A9]") << 0.5;
    QTest::newRow("u-ref-vlf") << 0x1C68 << vlf(-2800) << int(URefVlf) << "U-ref (VLF) [kV]" << 28.0;
}

void tst_PlotPanel::plotsDecodedValuesInTheirUnits()
{
    QFETCH(int, nvId);
    QFETCH(NVData, data);
    QFETCH(int, parameter);
    QFETCH(QString, title);
    QFETCH(double, value);

    PlotPanel panel(&m_lon, nullptr, m_host, m_folder->path());
    // The record is added before the value is chosen, so choosing it must show the point already
    // collected.
    panel.addRecord(delivery(1000, static_cast<unsigned short>(nvId), data));
    panel.setChosen(static_cast<PlotPanel::Parameter>(parameter), true);

    QCOMPARE(panel.shownParameters(), parameters({parameter}));
    QwtPlotCurve const* shown = curve(panel, title);
    QVERIFY2(shown != nullptr, qPrintable(title));
    // One point at x 0, because it is the newest record.
    QCOMPARE(samples(shown), QVector<QPointF>({QPointF(0, value)}));
    // Takes the text between the brackets: "Mains Voltage [V]" gives "V", which must be the axis
    // title.
    QString const unit = title.section(QLatin1Char('['), 1).chopped(1);
    QCOMPARE(panel.plot()->axisTitle(shown->yAxis()).text(), unit);
}

void tst_PlotPanel::followsTheOpenDialogUntilAValueIsPicked()
{
    // A dialog with two live values and a constant; "U-ref" is both the
    // controller's and the VLF generator's, told apart by the number shown.
    auto* dialog = new DialogWindow(m_host, nullptr);
    dialog->setTitle(QStringLiteral("Calibrate VLF"));
    auto* voltage = new NumberEdit(dialog, 4, 1, 40, nullptr, false);
    voltage->setLabelText(measurementParameterName(MainsVoltage), 100);
    auto* reference = new NumberEdit(dialog, 5, 2, 40, nullptr, false);
    reference->setLabelText(measurementParameterName(URefVlf), 100);
    auto* constant = new NumberEdit(dialog, 4, 0, 40, nullptr, false);
    constant->setLabelText(calibrationParameterName(UMainsGain), 100);
    // Shown, so the panel can follow it as the open dialog.
    dialog->show();

    PlotPanel panel(&m_lon, nullptr, m_host, m_folder->path());
    NVData controller;
    controller.setNVH_HMEAS({0, 3210, 3200, 150, 850});
    // Three sources: the controller, the VLF generator and the power supply.
    panel.addRecord(delivery(0, 0x1162, controller));
    panel.addRecord(delivery(0, 0x1C68, vlf(-2800)));
    panel.addRecord(delivery(0, 0x1269, psuMains(2300)));

    // Until the field shows a number, its value is not known.
    panel.refresh();
    // Mains Voltage is matched by its label alone, while the empty U-ref field stays unresolved
    // and the calibration constant is not plotted.
    QCOMPARE(panel.shownParameters(), parameters({MainsVoltage}));
    // 2795 with two decimals picks the VLF generator's U-ref, as the next check shows.
    reference->showNumber(2795);
    panel.refresh();
    QCOMPARE(panel.shownParameters(), parameters({MainsVoltage, URefVlf}));
    QVERIFY(panel.followsDialog());

    // The values stay when the dialog closes; picking one stops following.
    dialog->hide();
    panel.refresh();
    QCOMPARE(panel.shownParameters(), parameters({MainsVoltage, URefVlf}));
    // Choosing a value stops following and adds it to the set already shown.
    panel.setChosen(URef, true);
    QVERIFY(!panel.followsDialog());
    QCOMPARE(panel.shownParameters(), parameters({MainsVoltage, URef, URefVlf}));
    dialog->show();
    panel.refresh();
    QCOMPARE(panel.shownParameters(), parameters({MainsVoltage, URef, URefVlf}));
    // Following again goes back to the dialog's set and drops the hand-picked URef.
    panel.setFollowDialog(true);
    QCOMPARE(panel.shownParameters(), parameters({MainsVoltage, URefVlf}));
    // The power supply's other values are offered even though they are not shown.
    QVERIFY(panel.availableParameters().contains(MainsCurrentInt));
}

void tst_PlotPanel::keepsOnlyTheWindow()
{
    PlotPanel panel(&m_lon, nullptr, m_host, m_folder->path());
    // Times 0, 30 and 61 s give 230.0, 233.0 and 236.1 V. The 0 s point is 61 s older than the
    // newest, outside the one-minute window, which leaves x values -31 and 0.
    panel.setWindowMinutes(1);
    panel.setChosen(MainsVoltage, true);
    for (qint64 time : {0, 30000, 61000})
        panel.addRecord(delivery(time, 0x1269, psuMains(static_cast<short>(2300 + time / 1000))));
    panel.refresh();
    QCOMPARE(panel.pointCount(MainsVoltage), 2);
    QCOMPARE(samples(curve(panel, QStringLiteral("Mains Voltage [V]"))),
        QVector<QPointF>({QPointF(-31, 233.0), QPointF(0, 236.1)}));
    // The x axis starts at the oldest point kept.
    QCOMPARE(panel.plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), -31.0);

    // A flood faster than the window foresees stays bounded too.
    for (int i = 0; i < PlotPanel::MaxPoints + 100; ++i)
        panel.addRecord(delivery(62000 + i / 10, 0x1269, psuMains(2300)));
    QCOMPARE(panel.pointCount(MainsVoltage), PlotPanel::MaxPoints);
}

void tst_PlotPanel::pauseFreezesTheViewWhileValuesAreCollected()
{
    // Parented to the shown host, so the panel's redraw runs.
    auto* panel = new PlotPanel(&m_lon, nullptr, m_host, m_folder->path(), m_host);
    m_host->show();
    panel->setChosen(MainsVoltage, true);
    QwtPlotCurve const* voltage = curve(*panel, QStringLiteral("Mains Voltage [V]"));
    QVERIFY(voltage != nullptr);

    panel->addRecord(delivery(0, 0x1269, psuMains(2300)));
    // Polls with QTRY because the curve takes new points on a later redraw, not inside addRecord.
    QTRY_COMPARE(samples(voltage).size(), 1);
    panel->setPaused(true);
    panel->addRecord(delivery(1000, 0x1269, psuMains(2310)));
    panel->refresh();
    QTest::qWait(3 * PlotPanel::RedrawMs);
    QCOMPARE(samples(voltage), QVector<QPointF>({QPointF(0, 230.0)}));
    // While paused, points are still collected even though the curve keeps the old view.
    QCOMPARE(panel->pointCount(MainsVoltage), 2);

    panel->setPaused(false);
    // Unpausing redraws at once; the older point moves to -1 s.
    QCOMPARE(samples(voltage), QVector<QPointF>({QPointF(-1, 230.0), QPointF(0, 231.0)}));
}

void tst_PlotPanel::savesThePictureWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");

    QTest::newRow("png") << "plot.png" << true;
    QTest::newRow("missing-folder") << "missing/plot.png" << false;
    // "taken" is made as a folder before saving, so a file cannot be written at that path.
    QTest::newRow("folder-in-the-way") << "taken" << false;
}

void tst_PlotPanel::savesThePictureWholeOrNotAtAll()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);

    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("taken")));
    PlotPanel panel(&m_lon, nullptr, m_host, m_folder->path());
    panel.addRecord(delivery(0, 0x1269, psuMains(2300)));
    panel.setChosen(MainsVoltage, true);

    QString const path = QDir(m_folder->path()).filePath(name);
    QString error;
    // Returns whether the picture was written and fills error when it was not.
    QCOMPARE(panel.savePicture(path, &error), saved);
    if (saved) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QImage picture;
        QVERIFY(picture.load(path, "PNG"));
        QCOMPARE(picture.size(), PlotPanel::pictureSize());
    } else {
        QVERIFY2(error.contains(path), qPrintable(error));
        // A failed save leaves no file in the folder; "taken" is a folder, so it is not listed
        // here.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList());
    }
}

QTEST_MAIN(tst_PlotPanel)
#include "tst_plotpanel.moc"
