// A write with its record: the simulated node takes a calibration write with
// the session's journal line written ahead, the node memory file saved
// before the send returns, and the outcome line after it; against the bare
// disk price of the same record, a pair of fsyncs (one a journal line's
// size, one the node memory's size), and against the same write with no
// record at all. Both are timed in the same run, in turn, on one folder.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "FigureTable.h"
#include "host/AppendFile.h"
#include "host/NVData.h"
#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"

namespace {

constexpr int kRounds = 200;
// A calibration record of the PSU: written to 0x127A, held under 0x127B.
constexpr unsigned short kWriteId = 0x127A;
// What the session's lines of a write hold, near enough: the write ahead of it, its outcome after.
QByteArray const kWriteLine = QByteArray(
    R"({"before":"0a0b0c0d0e0f","keys":[{"after":"7","before":"3","key":"U-mains Offset"}],"kind":"write",)"
    R"("node":18,"nv":"0x127a","sent":"0a0b0c0d0e10","session":"1a2b3c4d","text":"node 18 NV 0x127a: )"
    R"(0a0b0c0d0e0f -> 0a0b0c0d0e10; U-mains Offset 3 -> 7","time":"2026-12-13T14:00:00.000+00:00"})"
    "\n");
QByteArray const kOutcomeLine = QByteArray(
    R"({"accepted":true,"after":"0a0b0c0d0e10","kind":"outcome","node":18,"nv":"0x127a","session":"1a2b3c4d",)"
    R"("text":"node 18 NV 0x127a: taken; changed: U-mains Offset","time":"2026-12-13T14:00:00.001+00:00"})"
    "\n");
// The goal: the record costs at most three times what the disk asks for it.
constexpr double kGoalRatio = 3.0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Writes the bytes at the end of the file and waits until they are on the disk.
bool syncedWrite(QString const& path, QByteArray const& bytes)
{
    int const fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool const ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Another record each round, so every write changes the node.
NVData record(int round)
{
    QByteArray bytes = QByteArray::fromHex("0a0b0c0d0e0f");
    bytes[5] = char(round & 0xff);
    return NVData(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Beside the build, on the disk a bench's files would be on, not in a memory file system.
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("sessionwrite-XXXXXX")));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a folder for the files\n");
        return 1;
    }
    QString const memoryFile = folder.filePath(QStringLiteral("instrument.json"));
    QString const journal = folder.filePath(QStringLiteral("instrument-session.jsonl"));
    InstrumentProfile const& profile = *InstrumentProfile::find(QStringLiteral("nt3-full"));

    LonSimulator recorded;
    recorded.applyProfile(profile);
    QString error;
    if (!recorded.saveMemory(memoryFile, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qint64 const memorySize = QFileInfo(memoryFile).size();
    recorded.setMemoryFile(memoryFile);
    recorded.setWriteAhead([&journal](unsigned short, QByteArray const&) {
        return AppendFile::appendLine(journal, kWriteLine).isEmpty();
    });
    LonSimulator bare;
    bare.applyProfile(profile);

    QString const diskJournal = folder.filePath(QStringLiteral("fsync-journal"));
    QString const diskMemory = folder.filePath(QStringLiteral("fsync-memory"));
    QByteArray const memoryBytes(int(memorySize), 'm');

    std::vector<double> withRecord;
    std::vector<double> withoutRecord;
    std::vector<double> fsyncPair;
    QElapsedTimer clock;
    for (int round = 0; round < kRounds; ++round) {
        clock.start();
        bool ok = recorded.sendNV(kWriteId, record(round))
            && AppendFile::appendLine(journal, kOutcomeLine).isEmpty();
        withRecord.push_back(clock.nsecsElapsed() / 1e6);

        clock.start();
        ok = ok && bare.sendNV(kWriteId, record(round));
        withoutRecord.push_back(clock.nsecsElapsed() / 1e6);

        // The memory file is rewritten whole; the bare price is one file of its size.
        QFile::remove(diskMemory);
        clock.start();
        ok = ok && syncedWrite(diskJournal, kWriteLine) && syncedWrite(diskMemory, memoryBytes);
        fsyncPair.push_back(clock.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "a write failed in round %d\n", round);
            return 1;
        }
    }

    double const written = median(withRecord);
    double const pair = median(fsyncPair);
    FigureTable table;
    table.add(QStringLiteral("session_write"), written, pair, QStringLiteral("ms"), 3,
        QStringLiteral("<=3x_a_bare_fsync_pair"), written <= kGoalRatio * pair);
    // What the same write costs with no record: the rest is the record's.
    table.add(QStringLiteral("session_write_without_record"), median(withoutRecord), QStringLiteral("ms"), 3,
        QStringLiteral("reported"), true);
    table.print();
    return 0;
}
