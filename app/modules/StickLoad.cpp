/*
 * Drives the stick module's "Load calibration" dialog the way a person would. It hands the text
 * over, then finds the dialog that opened because of it and reads its summary. It presses "Load",
 * then answers each prompt that follows with accept or reject, up to a fixed cap. Finally it waits
 * for the nodes to write. The outcome tells the caller which of these stages was reached.
 */
#include "app/modules/StickLoad.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include "app/modules/DialogDriver.h"
#include "app/modules/StickModule.h"
#include "host/DialogWindow.h"
#include "sim/LonSimulator.h"

QString const StickLoad::title = QStringLiteral("Load calibration");
QString const StickLoad::invalidFile = QStringLiteral("Invalid file");

StickLoad::Outcome StickLoad::run(LonSimulator& lon, StickModule& stick, QWidget* mainWindow, QString const& text,
    bool confirmAll, QString* summary, std::function<bool()> const& start, Progress const& progress)
{
    // The progress callback defaults to null, so every report goes through this check.
    auto tell = [&progress](QString const& line) {
        if (progress)
            progress(line);
    };
    // Cleared before anything is sent, so that a later records() call sees only this load's
    // writes; revertToAsFound relies on this.
    lon.clearRecords();
    DialogDriver driver(mainWindow);
    // Dialogs already on screen are remembered, so that an older "Load calibration" window is not
    // taken for the one this load opens.
    QList<DialogWindow*> const before = driver.shownDialogs();
    // The stick module hands the text over, as it does for a file chosen in the window.
    if (start ? !start() : !stick.handOver(text))
        return Outcome::NoDialog;
    DialogDriver::settle(0);

    // A QPointer turns null if the dialog is destroyed while its buttons are pressed, so each
    // later use checks it first.
    QPointer<DialogWindow> dialog = driver.findShown(title);
    if (!dialog || before.contains(dialog.data()))
        return Outcome::NoDialog;
    *summary = dialog->message();
    tell(QStringLiteral("%1: %2").arg(title, *summary));
    // An invalid file gets no "Load" step: the dialog is closed, and the caller keeps the summary
    // as the cause.
    if (*summary == invalidFile) {
        DialogDriver::dismiss(dialog);
        return Outcome::Invalid;
    }
    // With no accept button, or one not labelled "Load", the module offers nothing to load, so the
    // dialog is closed unanswered.
    QAbstractButton* load = dialog->acceptButton();
    // "Load" is shown translated; the title and the summary are not.
    if (load == nullptr || load->text() != QCoreApplication::translate("Menu", "Load")) {
        DialogDriver::dismiss(dialog);
        return Outcome::NothingToDo;
    }

    DialogDriver::press(load);
    // Each press may show the next prompt in the same dialog. The loop ends when the dialog is
    // hidden or gone, has no answer button, a press fails, or MaxPrompts answers have been given.
    for (int prompt = 0; prompt < MaxPrompts && dialog && !dialog->isHidden(); ++prompt) {
        QAbstractButton* answer = confirmAll ? dialog->acceptButton() : dialog->rejectButton();
        if (answer == nullptr)
            break;
        tell(QStringLiteral("%1: %2").arg(answer->text(), dialog->message()));
        if (!DialogDriver::press(answer))
            break;
    }
    // A dialog still open after the loop, for example after hitting the cap, is closed so that it
    // does not block the next load.
    if (dialog && !dialog->isHidden())
        DialogDriver::dismiss(dialog);

    // The nodes write a moment after the last confirmed value.
    DialogDriver::settle(WriteSettleMs);
    // Loaded means the prompts were answered; whether the nodes took the writes is left to the
    // caller, for example through the bus records.
    lon.waitUntilIdle(AnswerTimeoutMs);
    return Outcome::Loaded;
}
