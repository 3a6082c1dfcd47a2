/*
 * Checks that the main window and each view the screenshot tour reaches fit on a screen with their
 * buttons in sight, and that Escape in each service menu dialog sends no write. check fixes the
 * screen rectangle, then hands the tour two callbacks: checkView for each view, which sorts it
 * into window, dialog or panel checks, and checkEscape to close the service menu's dialogs. Faults
 * from all of them gather in m_faults, with counts of views and Escapes, and check reports them
 * once the tour ends. The geometry helpers work in global coordinates, so widgets compare directly
 * with the screen rectangle.
 */
#include "app/cli/WindowCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTextStream>

#include "app/HostEnvironment.h"
#include "app/cli/RunSteps.h"
#include "app/cli/ScreenshotActions.h"
#include "app/modules/DialogDriver.h"
#include "app/modules/StickLoad.h"
#include "app/session/NodeReadBack.h"
#include "host/DialogWindow.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"

namespace {

QString sizeText(QSize const& size)
{
    return QStringLiteral("%1x%2").arg(QString::number(size.width()), QString::number(size.height()));
}

QString rectText(QRect const& rect)
{
    // Reads as "x,y wxh"; for example, a rectangle at 10,20 that is 300 wide and 200 high gives
    // "10,20 300x200".
    return QStringLiteral("%1,%2 %3x%4")
        .arg(QString::number(rect.x()), QString::number(rect.y()), QString::number(rect.width()),
            QString::number(rect.height()));
}

QRect globalRect(QWidget const* widget)
{
    // The widget's top-left corner mapped out of its own coordinates, with its size; m_screen is
    // global too, so the two compare directly.
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

QString buttonName(QAbstractButton const* button)
{
    QString const text = button->text().simplified();
    // The text is simplified first, so a button that shows only whitespace or an icon is named by
    // its object name.
    return text.isEmpty() ? button->objectName() : text;
}

// Buttons in a scroll area are reached by scrolling; they need not be in sight.
bool scrolls(QWidget const* widget, QWidget const* view)
{
    // The walk starts at the parent and stops at view, so a scroll area that encloses the view
    // itself does not count.
    for (QWidget const* above = widget->parentWidget(); above != nullptr && above != view;
         above = above->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea const*>(above) != nullptr)
            return true;
    }
    return false;
}

// The dialog's own buttons and those its caller lined up with them.
QList<QAbstractButton*> buttonRow(DialogWindow* dialog)
{
    QList<QAbstractButton*> row;
    QList<int> heights;
    // The y positions of the dialog's own visible buttons mark the row. Another direct child joins
    // only if its top edge has exactly one of those values, so a button one pixel off is left out.
    for (QAbstractButton* own : {dialog->acceptButton(), dialog->rejectButton()}) {
        if (own != nullptr && own->isVisibleTo(dialog)) {
            row << own;
            heights << own->y();
        }
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!row.contains(button) && button->isVisibleTo(dialog) && heights.contains(button->y()))
            row << button;
    }
    return row;
}

// Escape as a person's keyboard gives it: to the widget with the focus in the
// dialog, else to the dialog, which they tapped.
void pressEscape(DialogWindow* dialog)
{
    // Falls back to the dialog when nothing has focus or when the focus is in another window.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || !dialog->isAncestorOf(target))
        target = dialog;
    // The key press may close and delete the target. The guard then turns null, and the release
    // goes only to a widget that still exists.
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(guard, &release);
    }
}

QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a file that is missing both before and after
    // Escape counts as unchanged.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

WindowCheck::WindowCheck(RunSteps& steps, ScreenshotActions& tour)
    : m_steps(steps)
    , m_tour(tour)
{ }

bool WindowCheck::check(QSize const& screenSize)
{
    QWidget* window = m_steps.mainWindow();
    if (window == nullptr || m_steps.menu() == nullptr)
        return m_steps.fail(QStringLiteral("there is no window to check"));
    // The offscreen platform has no real screen to measure against, so it needs a size given
    // instead.
    if (screenSize.isEmpty() && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return m_steps.fail(QStringLiteral("--check-window needs a display to check the window on (e.g. Xvfb), "
                                           "or --screen-size for the screen to lay it out for"));
    window->show();
    // Settling lets the shown window lay itself out before its geometry is read.
    DialogDriver::settle(RunSteps::DialogSettleMs);
    QScreen const* screen = window->screen();
    // A screen of the size given holds the window's inside, as one without a
    // window manager does; the display's own screen holds its frame too.
    m_standIn = !screenSize.isEmpty();
    // For example, a 1024x600 size with the window at 0,0 gives a screen of 0,0 1024x600.
    if (m_standIn)
        m_screen = QRect(window->geometry().topLeft(), screenSize);
    else if (screen != nullptr)
        m_screen = screen->availableGeometry();
    else
        return m_steps.fail(QStringLiteral("the window is on no screen"));
    // Reset so that a second check starts from no faults and zero counts.
    m_faults.clear();
    m_views = 0;
    m_escapes = 0;

    // Both callbacks return true, so the tour stops only on its own failures.
    bool const toured = m_tour.tour([this](QWidget* view, QString const& name) { return checkView(view, name); },
        [this](DialogWindow* dialog, QString const& button) { return checkEscape(dialog, button); });
    // A tour that could not go on is a fault too, told after what it found.
    if (!toured)
        m_faults << QStringLiteral("the tour stopped: %1").arg(m_steps.error());
    QString const size = sizeText(m_screen.size());
    if (!m_faults.isEmpty()) {
        // One fault can be found in several views of the tour; it is reported once.
        m_faults.removeDuplicates();
        return m_steps.fail(
            QStringLiteral("the window check on the %1 screen found %2:\n  %3")
                .arg(size,
                    m_faults.size() == 1 ? QStringLiteral("a fault") : QStringLiteral("%1 faults").arg(m_faults.size()),
                    m_faults.join(QStringLiteral("\n  "))));
    }
    m_steps.out() << "window check: " << m_views << " views of the window lie inside the " << size
                  << " screen with their buttons in sight; Escape in " << m_escapes
                  << " dialogs of the service menu sent no write\n";
    return true;
}

void WindowCheck::fault(QString const& text)
{
    m_faults << text;
}

QString WindowCheck::where(QWidget* widget) const
{
    return QStringLiteral("at %1 on the %2 screen at %3")
        .arg(rectText(globalRect(widget)), sizeText(m_screen.size()),
            rectText(m_screen));
}

bool WindowCheck::onScreen(QWidget* widget) const
{
    // Only a widget that lies wholly inside counts; a single pixel past an edge puts it off the
    // screen.
    return m_screen.contains(globalRect(widget));
}

bool WindowCheck::inSight(QWidget* widget) const
{
    // All three must hold: shown, wholly on the screen, and not clipped by any of its parents.
    return widget->isVisible() && onScreen(widget) && !cutByParents(widget);
}

bool WindowCheck::cutByParents(QWidget* widget)
{
    QRect const whole = globalRect(widget);
    QRect shown = whole;
    // Clips the rectangle by each ancestor in turn, up to and including the top-level window. If a
    // 100-wide button's parent shows only 80 pixels of it, shown ends up smaller than whole, and
    // the button counts as cut.
    for (QWidget const* above = widget->parentWidget(); above != nullptr; above = above->parentWidget()) {
        shown &= globalRect(above);
        if (above->isWindow())
            break;
    }
    return shown != whole;
}

bool WindowCheck::checkView(QWidget* view, QString const& name)
{
    ++m_views;
    // Lets pending layout events run so the view's geometry is current.
    DialogDriver::settle(0);
    if (view == m_steps.mainWindow()) {
        if (auto* window = qobject_cast<QMainWindow*>(view))
            checkWindow(window);
        return true;
    }
    // Any view that is its own top-level window is judged as a dialog, not only a DialogWindow.
    if (qobject_cast<DialogWindow*>(view) != nullptr || view->isWindow()) {
        checkDialog(view, name);
        return true;
    }
    // A panel: in sight, and its buttons too unless they scroll with it.
    QString label = QStringLiteral("the view \"%1\"").arg(name);
    if (auto* dock = qobject_cast<QDockWidget*>(view))
        label = QStringLiteral("the \"%1\" panel").arg(dock->windowTitle());
    else if (view == m_steps.menu())
        label = QStringLiteral("the service menu");
    else if (qobject_cast<QStatusBar*>(view) != nullptr)
        label = QStringLiteral("the status bar");
    if (!inSight(view))
        fault(QStringLiteral("%1 is out of sight, %2").arg(label, where(view)));
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !scrolls(button, view))
            checkButton(button, label);
    }
    return true;
}

void WindowCheck::checkWindow(QMainWindow* window)
{
    QRect const outline = m_standIn ? window->geometry() : window->frameGeometry();
    if (!m_screen.contains(outline))
        fault(QStringLiteral("the window lies outside the screen: %1 on the screen at %2")
                  .arg(rectText(outline), rectText(m_screen)));
    for (MenuSegment* segment : m_steps.menu()->findChildren<MenuSegment*>()) {
        if (!segment->isHidden() && !inSight(segment))
            fault(
                QStringLiteral("the service menu's \"%1\" is out of sight, %2").arg(segment->title(), where(segment)));
    }
    if (!inSight(window->statusBar()))
        fault(QStringLiteral("the status bar is out of sight, %1").arg(where(window->statusBar())));
    for (QAbstractButton* button : window->statusBar()->findChildren<QAbstractButton*>()) {
        if (button->isVisible())
            checkButton(button, QStringLiteral("the status bar"));
    }
    // A panel folded behind a tab is reached through the tab.
    for (QTabBar* tabs : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (tabs->isVisible() && !inSight(tabs))
            fault(QStringLiteral("the tabs of the panels are out of sight, %1").arg(where(tabs)));
    }
    for (QDockWidget* dock : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A hidden dock with no tabified sibling is closed and skipped. A hidden dock that shares
        // tabs with others is folded behind a tab and is still checked.
        if (dock->isHidden() && window->tabifiedDockWidgets(dock).isEmpty())
            continue; // closed by the user
        bool reachable = inSight(dock);
        // A docked panel that is not in sight still counts as reachable when a panel sharing its
        // tabs is visible and on the screen, since its tab can then be clicked. A floating panel
        // has no such tab.
        if (!reachable && !dock->isFloating()) {
            for (QDockWidget* sibling : window->tabifiedDockWidgets(dock))
                reachable = reachable || (sibling->isVisible() && onScreen(sibling));
        }
        if (!reachable)
            fault(QStringLiteral("the \"%1\" panel is out of reach, %2").arg(dock->windowTitle(), where(dock)));
    }
    // The row count is checked only on screens at least SessionScreenHeight high.
    if (m_screen.height() >= SessionScreenHeight)
        checkSessionRows(window);
}

void WindowCheck::checkSessionRows(QMainWindow* window)
{
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("sessionDock"));
    if (dock == nullptr)
        return;
    // Looked at as a person does: the Session tab brought to the front.
    dock->raise();
    DialogDriver::settle(0);
    auto* table = dock->findChild<QAbstractItemView*>(QStringLiteral("sessionValues"));
    if (table == nullptr)
        table = dock->findChild<QAbstractItemView*>();
    if (table == nullptr)
        return;
    // The row height comes from the first row's own rectangle if the model has rows, else from a
    // table's default section size, else from the font's height plus four pixels. For example, a
    // viewport 300 high with rows 24 high shows 12 rows.
    int rowHeight = table->fontMetrics().height() + 4;
    if (table->model() != nullptr && table->model()->rowCount() > 0)
        rowHeight = table->visualRect(table->model()->index(0, 0)).height();
    else if (auto* view = qobject_cast<QTableView*>(table))
        rowHeight = view->verticalHeader()->defaultSectionSize();
    // qMax keeps a row height of zero, from a row not yet laid out, from dividing by zero.
    int const rows = table->viewport()->height() / qMax(1, rowHeight);
    if (rows < SessionRows)
        fault(QStringLiteral("the Session panel shows %1 rows of its table, fewer than %2")
                  .arg(QString::number(rows), QString::number(SessionRows)));
}

void WindowCheck::checkDialog(QWidget* dialog, QString const& name)
{
    QString const title = dialog->windowTitle();
    QString const label = title.isEmpty() ? QStringLiteral("the dialog of picture \"%1\"").arg(name)
                                          : QStringLiteral("the \"%1\" dialog").arg(title);
    if (!onScreen(dialog))
        fault(QStringLiteral("%1 lies outside the screen, %2").arg(label, where(dialog)));
    auto* frame = qobject_cast<DialogWindow*>(dialog);
    // A plain top-level window gets the full in-sight check on all of its buttons; in a
    // DialogWindow only the button row does.
    QList<QAbstractButton*> const row = frame != nullptr ? buttonRow(frame) : QList<QAbstractButton*>();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(dialog))
            continue;
        if (frame == nullptr || row.contains(button)) {
            checkButton(button, label);
            continue;
        }
        // The rows scroll up and down between the title and the button row,
        // never sideways: a button beside the dialog cannot be reached.
        QRect const rect = globalRect(button);
        QRect const sides = globalRect(dialog) & m_screen;
        // Only the left and right edges are compared, against the dialog clipped to the screen,
        // because the rows scroll only up and down.
        if (rect.left() < sides.left() || rect.right() > sides.right())
            fault(QStringLiteral("%1's button \"%2\" lies beside the dialog, %3")
                      .arg(label, buttonName(button), where(button)));
    }
}

void WindowCheck::checkButton(QAbstractButton* button, QString const& owner)
{
    if (!inSight(button))
        fault(QStringLiteral("%1's button \"%2\" is out of sight, %3").arg(owner, buttonName(button), where(button)));
}

bool WindowCheck::checkEscape(DialogWindow* dialog, QString const& button)
{
    HostEnvironment& host = m_steps.host();
    QString const label = QStringLiteral("\"%1\" (dialog \"%2\")").arg(button, dialog->title());
    // The instrument file is read before Escape, so a change written to it without a recorded send
    // is still caught.
    QByteArray const memory = fileBytes(host.instrumentFile());
    QStringList sent;
    QMetaObject::Connection const watch = QObject::connect(
        &host.lon(), &LonSimulator::recorded, m_steps.mainWindow(), [&sent](LonSimulator::Record const& record) {
            if (record.kind == LonSimulator::Record::Send)
                sent << NodeReadBack::variableText(record.nvId);
        });
    pressEscape(dialog);
    // A node dialog writes a while after a change; wait past that.
    DialogDriver::settle(StickLoad::WriteSettleMs);
    host.lon().waitUntilIdle(StickLoad::AnswerTimeoutMs);
    DialogDriver::settle(0);
    // Disconnected before returning, so writes made when the tour later closes the dialog by its
    // button are not counted against Escape.
    QObject::disconnect(watch);
    ++m_escapes;

    // A variable written several times is named once.
    sent.removeDuplicates();
    if (!sent.isEmpty())
        fault(QStringLiteral("Escape in %1 sent a write to %2").arg(label, sent.join(QStringLiteral(", "))));
    else if (fileBytes(host.instrumentFile()) != memory)
        fault(QStringLiteral("Escape in %1 changed the node memory file %2").arg(label, host.instrumentFile()));
    // A dialog whose closing button hands the close to the module (which may
    // write) stays open under Escape; the tour closes it by its button after.
    return true;
}
