/*
 * Finds the module's dialogs among the main window's direct children and works them through their
 * buttons, pumping the event loop after each press so the module's reaction has run before the
 * caller looks again. findShown builds on shownDialogs; dismiss goes through press and then
 * settle.
 */
#include "app/modules/DialogDriver.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include "host/DialogWindow.h"

DialogDriver::DialogDriver(QWidget* mainWindow)
    : m_mainWindow(mainWindow)
{ }

QList<DialogWindow*> DialogDriver::shownDialogs() const
{
    QList<DialogWindow*> shown;
    if (m_mainWindow == nullptr)
        return shown;
    // Children are listed in creation order, so the newest comes last.
    const QList<DialogWindow*> dialogs
        = m_mainWindow->findChildren<DialogWindow*>(QString(), Qt::FindDirectChildrenOnly);
    for (DialogWindow* dialog : dialogs) {
        if (!dialog->isHidden())
            shown.append(dialog);
    }
    return shown;
}

DialogWindow* DialogDriver::findShown(QString const& title) const
{
    const QList<DialogWindow*> shown = shownDialogs();
    // Walks from the back so that when two shown dialogs share a title, the newest one wins.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        if ((*it)->title() == title)
            return *it;
    }
    return nullptr;
}

bool DialogDriver::press(QAbstractButton* button)
{
    if (button == nullptr || !button->isEnabled())
        return false;
    button->click();
    settle(0);
    return true;
}

void DialogDriver::dismiss(DialogWindow* dialog)
{
    // The press may make the module delete the dialog; the QPointer turns null then, so the later
    // checks never touch a freed widget.
    QPointer<DialogWindow> guard(dialog);
    if (!guard || guard->isHidden())
        return;
    QAbstractButton* choice = nullptr;
    // Accept is checked before reject, so if both show the translated Ok, the reject button is the
    // one kept.
    for (QAbstractButton* button : {guard->acceptButton(), guard->rejectButton()}) {
        // The module shows "Ok" translated, so compare with what it shows.
        if (button != nullptr && button->text() == QCoreApplication::translate("Dialog", "Ok"))
            choice = button;
    }
    if (choice == nullptr)
        choice = guard->rejectButton();
    press(choice);
    // If press did nothing, because there is no reject button or it is disabled, close() ends the
    // dialog instead.
    if (guard && !guard->isHidden())
        guard->close();
    settle(0);
}

void DialogDriver::settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // A do-while, so settle(0) still runs one pass and flushes what the press queued.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Deferred deletions are sent here explicitly so dialogs the module deleted later are
        // really gone before the next lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (timer.elapsed() < milliseconds)
            QThread::msleep(5);
    } while (timer.elapsed() < milliseconds);
}
