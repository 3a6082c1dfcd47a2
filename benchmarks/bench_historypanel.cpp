// The History panel on the instrument with the longest history of a service
// organisation: 50 yearly calibrations, with limit bands for every key; in a
// store of its own and among a thousand instruments of ten calibrations each.
// Timed from nothing to the panel drawn with the instrument chosen (what
// opening the panel on the bench's instrument costs), and a refresh of a
// panel already shown.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "FigureTable.h"
#include "FleetGenerator.h"
#include "PlainHistoryInsert.h"
#include "app/window/HistoryPanel.h"
#include "history/DriftLimits.h"
#include "history/HistoryStore.h"

namespace {

constexpr int kCalibrations = 50;
constexpr int kOtherInstruments = 1000;
constexpr int kRounds = 11;
constexpr double kGoalMs = 200;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool fail(QString const& text, QString* error)
{
    *error = text;
    return false;
}

struct Timings
{
    double shownMs = 0;
    double refreshedMs = 0;
};

// A store with the long history and `others` instruments beside it; the
// panel opened on the long history and refreshed, medians of the rounds.
bool measure(QString const& path, int others, Timings* timings, QString* error)
{
    RecordsLocation const location = RecordsLocation::sqlite(path);
    // The long history goes in the way a bench stores it; the other
    // instruments in one plain transaction, which only saves set-up time.
    HistoryStore store;
    if (!store.open(location, error))
        return false;
    FleetGenerator const longHistory(kCalibrations);
    int const longIndex = kOtherInstruments;
    for (CalibrationEntry const& entry : longHistory.instrument(longIndex)) {
        HistoryStore::Added added = HistoryStore::Added::AlreadyStored;
        if (!store.add(entry, &added, error))
            return false;
    }
    if (others > 0) {
        PlainHistoryInsert plain;
        FleetGenerator const fleet(10);
        QList<CalibrationEntry> entries;
        for (int index = 0; index < others; ++index)
            entries.append(fleet.instrument(index));
        if (!plain.open(location, error) || !plain.insert(entries, error))
            return false;
    }
    QString const serial = FleetGenerator::serial(longIndex);
    DriftLimits limits;
    for (QString const& key : FleetGenerator::keys())
        limits.setBand(key, DriftLimits::Band{3, 6});

    std::vector<double> shown;
    std::vector<double> refreshed;
    QElapsedTimer clock;
    for (int round = 0; round < kRounds; ++round) {
        clock.start();
        HistoryPanel panel(&store, &limits);
        panel.resize(1024, 600);
        panel.setCurrentSerial(serial);
        panel.chooseInstrument(serial);
        // Drawn whole, off the screen, the way a paint would draw it.
        QPixmap const picture = panel.grab();
        shown.push_back(clock.nsecsElapsed() / 1e6);
        if (panel.chosenSerial() != serial || panel.calibrationList()->topLevelItemCount() != kCalibrations
            || panel.instrumentList()->topLevelItemCount() != others + 1 || picture.isNull())
            return fail(QStringLiteral("the panel shows %1 with %2 calibrations: %3")
                            .arg(panel.chosenSerial(), QString::number(panel.calibrationList()->topLevelItemCount()),
                                panel.statusText()),
                error);

        clock.start();
        panel.refresh();
        QPixmap const again = panel.grab();
        refreshed.push_back(clock.nsecsElapsed() / 1e6);
        if (panel.chosenSerial() != serial || panel.calibrationList()->topLevelItemCount() != kCalibrations)
            return fail(QStringLiteral("the refresh lost the instrument: %1").arg(panel.statusText()), error);
    }
    timings->shownMs = median(shown);
    timings->refreshedMs = median(refreshed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("historypanel-XXXXXX")));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a folder for the stores\n");
        return 1;
    }
    FigureTable table;
    // The long history alone, and among an organisation's other instruments.
    for (int const others : {0, kOtherInstruments}) {
        Timings timings;
        QString error;
        if (!measure(folder.filePath(QStringLiteral("records-%1.sqlite").arg(others)), others, &timings, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QString const name = others == 0 ? QStringLiteral("history_panel_50")
                                         : QStringLiteral("history_panel_50_among_%1").arg(others);
        table.add(name, timings.shownMs, kGoalMs, QStringLiteral("ms"), 1, QStringLiteral("<1"),
            timings.shownMs < kGoalMs);
        table.add(name + QStringLiteral("_refresh"), timings.refreshedMs, kGoalMs, QStringLiteral("ms"), 1,
            QStringLiteral("<1"), timings.refreshedMs < kGoalMs);
    }
    table.print();
    return 0;
}
