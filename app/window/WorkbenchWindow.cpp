#include "app/window/WorkbenchWindow.h"

#include <QAction>
#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/HostEnvironment.h"
#include "app/window/HistoryPanel.h"
#include "app/window/OtherModulesPanel.h"
#include "app/window/PanelScrollArea.h"
#include "app/window/ParameterPanel.h"
#include "app/window/PlotPanel.h"
#include "app/window/ProfilePanel.h"
#include "app/window/ServiceLogPanel.h"
#include "app/window/SessionPanel.h"
#include "app/window/StatePanel.h"
#include "app/window/StickChooser.h"
#include "app/window/TrafficPanel.h"
#include "host/DialogWindow.h"
#include "host/LoggingCtrl.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"

namespace {

// The size a desktop gets; a smaller screen gets all of its room instead.
constexpr QSize kRoomySize(1500, 950);
// Below this the bottom panels fold into one group of tabs, as on the
// instrument's small touch screen, and the side keeps only the small panels.
constexpr int kCompactWidth = 1280;
constexpr int kCompactHeight = 700;
constexpr int kSideDockWidth = 300;
constexpr int kCompactSideDockWidth = 240;
// The bottom panels' share of the window's height, in twentieths: enough for
// ten rows of the Session panel's table on a 768 pixel high screen.
constexpr int kBottomShare = 10;
constexpr int kCompactBottomShare = 8;
constexpr int kBottomDockMaxHeight = 400;
// The first bottom group's share of the width beside the side panels, in tenths.
constexpr int kFirstGroupShare = 6;

} // namespace

WorkbenchWindow::WorkbenchWindow(HostEnvironment& host, QSize const& screenSize, QWidget* parent)
    : QMainWindow(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(tr("LON calibration workbench - %1").arg(host.profile().name));

    // The menu strip and the banner span the whole width, above the side panels.
    auto* top = new QWidget(this);
    m_menu = new MenuStrip(top);
    m_menu->setObjectName(QStringLiteral("serviceMenu"));
    m_menu->setTapGuard([this](MenuSegment* segment) { return confirmTap(segment); });

    // Files the host could not write: shown until the window closes, since the
    // data they should hold is not where the user expects it.
    m_warning = new QLabel(top);
    m_warning->setObjectName(QStringLiteral("fileWarning"));
    m_warning->setWordWrap(true);
    m_warning->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_warning->setStyleSheet(QStringLiteral("QLabel { background: #b00020; color: white; padding: 4px; }"));
    m_warning->hide();
    connect(&host, &HostEnvironment::fileFailed, this, &WorkbenchWindow::showFileFailure);
    connect(&host, &HostEnvironment::notice, this, &WorkbenchWindow::showFileFailure);

    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 0);
    topLayout->addWidget(m_warning);
    topLayout->addWidget(m_menu);
    setMenuWidget(top);

    auto* stage = new QFrame(this);
    stage->setObjectName(QStringLiteral("stage"));
    stage->setFrameShape(QFrame::StyledPanel);
    auto* hint = new QLabel(tr("Service menu \"/lon\": switch Calibration on, then open a node's dialog."), stage);
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    hint->setWordWrap(true);
    hint->setEnabled(false);
    auto* stageLayout = new QVBoxLayout(stage);
    stageLayout->addWidget(hint);
    stageLayout->addStretch();
    m_stage = stage;
    setCentralWidget(stage);

    m_traffic = new TrafficPanel(&host.lon(), this);
    m_log = new ServiceLogPanel(getLogger(), this);
    connect(&host, &HostEnvironment::instrumentChanged, this,
        [this] { setWindowTitle(tr("LON calibration workbench - %1").arg(m_host.profile().name)); });
    m_otherModules
        = new OtherModulesPanel(&host.journal(), host.stick().directory(), host.printOutput().directory(), this);
    m_session = new SessionPanel(&host.session(), host.printOutput().directory(), this);
    QDockWidget* traffic = addPanel(tr("LON traffic"), QStringLiteral("trafficDock"), m_traffic);
    QDockWidget* session = addPanel(tr("Session"), QStringLiteral("sessionDock"), m_session);
    m_session->setDriftSource([this](SessionRecord const& record) { return m_host.driftOf(record); });
    connect(m_session, &SessionPanel::reportWritten, &host, &HostEnvironment::recordReport);
    m_history = new HistoryPanel(&host.history(), &host.driftLimits(), this);
    m_history->setCurrentSerial(host.serialNumber());
    QDockWidget* history = addPanel(tr("History"), QStringLiteral("historyDock"), m_history);
    // A session appears in the history once it is stored.
    connect(&host, &HostEnvironment::historyChanged, m_history, &HistoryPanel::refresh);
    QDockWidget* plot = addPanel(tr("Live plot"), QStringLiteral("plotDock"),
        new PlotPanel(&host.lon(), &host.parameters(), this, host.printOutput().directory(), this));
    QDockWidget* log = addPanel(tr("Service log"), QStringLiteral("serviceLogDock"), m_log);
    QDockWidget* others = addPanel(tr("Other modules"), QStringLiteral("otherModulesDock"), m_otherModules);
    QDockWidget* parameters = addPanel(
        tr("Host parameters"), QStringLiteral("parameterDock"), new ParameterPanel(&host.parameters(), this));
    QDockWidget* state = addPanel(tr("State machine"), QStringLiteral("stateDock"),
        new StatePanel(&host.stateMachine(), &host.dcSource(), &host.parameters(), this));
    QDockWidget* profile = addPanel(tr("Instrument"), QStringLiteral("profileDock"), new ProfilePanel(&host, this));
    // A session that opens is what the user works on next.
    connect(&host.session(), &CalibrationSession::opened, session, &QDockWidget::raise);
    connect(&host.journal(), &ModuleJournal::recorded, m_traffic, &TrafficPanel::addNote);
    connect(&host.session(), &CalibrationSession::journalled, m_traffic, &TrafficPanel::addJournalEntry);
    connect(&host.stick(), &StickModule::loadRequested, this, &WorkbenchWindow::chooseStickFile);

    // Where the latest print went, and the way to it. A long folder name is
    // cut rather than widening the window; the tooltip holds all of it.
    m_printed = new QLabel(this);
    m_printed->setObjectName(QStringLiteral("printStatus"));
    m_printed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_printed->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setPrintStatus(tr("Prints go to %1").arg(host.printOutput().directory()));
    m_openPrints = new QToolButton(this);
    m_openPrints->setObjectName(QStringLiteral("openPrints"));
    m_openPrints->setText(tr("Open folder"));
    connect(m_openPrints, &QToolButton::clicked, this,
        [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_host.printOutput().directory())); });
    statusBar()->addWidget(m_printed, 1);
    statusBar()->addPermanentWidget(m_openPrints);
    connect(&host.printOutput(), &PrintOutput::saved, this, &WorkbenchWindow::showPrint);

    auto* quit = new QAction(tr("Quit"), this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);

    // The screen decides the arrangement once; the user may move the docks after.
    QSize const room = screenRoom(screenSize);
    QSize const size = kRoomySize.boundedTo(room);
    bool const compact = room.width() < kCompactWidth || room.height() < kCompactHeight;
    // The traffic and the session share the widest place; a further panel for
    // what the user watches while calibrating belongs in this group too.
    arrangeDocks({{traffic, session, history, plot}, {log, others}}, {parameters, state}, {profile}, compact, size);
    resize(size);
    // A screen smaller than the roomy size is used whole: maximised, a window
    // manager fits the frame in as well. A size given for the screen is a
    // stand-in for another screen, not this one.
    if (size != kRoomySize && screenSize.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

QSize WorkbenchWindow::screenRoom(QSize const& screenSize)
{
    if (!screenSize.isEmpty())
        return screenSize;
    // The offscreen screen is only a stand-in for one the pictures do not show.
    QScreen const* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return kRoomySize;
    return screen->availableSize();
}

void WorkbenchWindow::arrangeDocks(QList<QList<QDockWidget*>> bottom, QList<QDockWidget*> side,
    QList<QDockWidget*> const& sideOrFolded, bool compact, QSize const& size)
{
    // The side panels run down to the status bar, beside the bottom panels.
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    if (compact) {
        QList<QDockWidget*> all;
        for (QList<QDockWidget*> const& group : qAsConst(bottom))
            all += group;
        bottom = {all + sideOrFolded};
    } else {
        side += sideOrFolded;
    }
    QList<QDockWidget*> leaders;
    for (QList<QDockWidget*> const& group : qAsConst(bottom)) {
        addDockWidget(Qt::BottomDockWidgetArea, group.first(), Qt::Horizontal);
        for (int i = 1; i < group.size(); ++i)
            tabifyDockWidget(group.first(), group.at(i));
        group.first()->raise();
        leaders << group.first();
    }
    for (QDockWidget* dock : qAsConst(side)) {
        addDockWidget(Qt::RightDockWidgetArea, dock, Qt::Vertical);
        // A few rows of controls: shown whole, the last panel takes what is left.
        if (dock != side.last())
            if (auto* area = qobject_cast<PanelScrollArea*>(dock->widget()))
                area->setKeepsHeight(true);
    }

    m_sideDock = side.first();
    m_bottomDock = leaders.first();
    m_sideWidth = compact ? kCompactSideDockWidth : kSideDockWidth;
    m_bottomHeight = qMin(size.height() * (compact ? kCompactBottomShare : kBottomShare) / 20, kBottomDockMaxHeight);
    resizeDocks({m_sideDock}, {m_sideWidth}, Qt::Horizontal);
    resizeDocks({m_bottomDock}, {m_bottomHeight}, Qt::Vertical);
    if (leaders.size() > 1) {
        // The first group gets the most of the width, the others share the rest.
        int const width = size.width() - m_sideWidth;
        QList<int> widths{width * kFirstGroupShare / 10};
        for (int i = 1; i < leaders.size(); ++i)
            widths << (width - widths.first()) / (leaders.size() - 1);
        resizeDocks(leaders, widths, Qt::Horizontal);
    }
    // childEvent() has the two docks watched already.
}

WorkbenchWindow::~WorkbenchWindow() = default;

void WorkbenchWindow::showFileFailure(QString const& message)
{
    QStringList lines = m_warning->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.contains(message))
        lines.append(message);
    m_warning->setText(lines.join(QLatin1Char('\n')));
    m_warning->show();
}

QDockWidget* WorkbenchWindow::addPanel(QString const& title, QString const& name, QWidget* panel)
{
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(name);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // A QMainWindow gives a dock at least its panel's minimum size. In a scroll
    // area the panel scrolls instead, and the window keeps fitting a small screen.
    dock->setWidget(new PanelScrollArea(panel, dock));
    return dock;
}

void WorkbenchWindow::childEvent(QChildEvent* event)
{
    // The module's dialogs are direct children; watch them to place them when shown.
    if (event->added())
        event->child()->installEventFilter(this);
    QMainWindow::childEvent(event);
}

void WorkbenchWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The layout has already shared the change out among the docks; the stage
    // takes it all instead.
    m_laidOutSize = event->size();
    // A dock moved elsewhere or floating has no width or height to keep here.
    if (isDocked(m_sideDock, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea))
        resizeDocks({m_sideDock}, {m_sideWidth}, Qt::Horizontal);
    if (isDocked(m_bottomDock, Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea))
        resizeDocks({m_bottomDock}, {m_bottomHeight}, Qt::Vertical);
}

bool WorkbenchWindow::isDocked(QDockWidget* dock, Qt::DockWidgetAreas areas) const
{
    return dock != nullptr && !dock->isFloating() && (areas & dockWidgetArea(dock)) != 0;
}

bool WorkbenchWindow::confirmTap(MenuSegment* segment)
{
    // Relax mode switches calibration mode off, and with it ends the session.
    MenuSegment const* calibration = m_host.calibrationToggle();
    bool const endsSession = m_host.session().isOpen() && segment->isToggle() && segment->toggleState() == ToggleOff
        && segment->title() == QCoreApplication::translate("Menu", "Relax Mode") && calibration != nullptr
        && calibration->toggleState() == ToggleOn;
    if (!endsSession)
        return true;
    return QMessageBox::question(this, tr("Relax mode"),
               tr("Relax mode switches calibration mode off and ends the calibration session. Switch relax mode on?"))
        == QMessageBox::Yes;
}

void WorkbenchWindow::closeEvent(QCloseEvent* event)
{
    // The host switches calibration off through the module when the window has gone.
    if (m_host.session().isOpen()
        && QMessageBox::question(this, tr("Close the workbench"),
               tr("A calibration session is open. Closing switches calibration mode off and ends the session. "
                  "Close the workbench?"))
            != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool WorkbenchWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A dock resized while the window keeps its size: the user dragged it.
    if (event->type() == QEvent::Resize && size() == m_laidOutSize) {
        if (watched == m_sideDock && isDocked(m_sideDock, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea))
            m_sideWidth = m_sideDock->width();
        else if (watched == m_bottomDock && isDocked(m_bottomDock, Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea))
            m_bottomHeight = m_bottomDock->height();
    }
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<DialogWindow*>(watched))
            placeDialog(dialog);
    }
    return QMainWindow::eventFilter(watched, event);
}

void WorkbenchWindow::showPrint(QString const& file)
{
    setPrintStatus(tr("Printed %1 to %2").arg(QFileInfo(file).fileName(), QFileInfo(file).absolutePath()));
}

void WorkbenchWindow::setPrintStatus(QString const& text)
{
    m_printed->setText(text);
    m_printed->setToolTip(text);
}

void WorkbenchWindow::chooseStickFile()
{
    StickModule& stick = m_host.stick();
    // Not modal to the module: it asked and returned; the answer comes later.
    auto* chooser = new StickChooser(stick.directory(), stick.calibrationFiles(), m_host.session().valuesNow(), this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QDialog::accepted, this, [this, chooser] {
        QString const file = chooser->chosenFile();
        QString error;
        if (file.isEmpty() || m_host.stick().importFile(file, &error))
            return;
        m_host.journal().record(QStringLiteral("stick: refused %1").arg(error));
        auto* refusal = new QMessageBox(QMessageBox::Warning, tr("Load from USB stick"), error, QMessageBox::Ok, this);
        refusal->setAttribute(Qt::WA_DeleteOnClose);
        refusal->open();
    });
    chooser->open();
}

void WorkbenchWindow::placeDialog(QWidget* dialog)
{
    QRect const stage(m_stage->mapTo(this, QPoint(0, 0)), m_stage->size());
    QPoint corner = stage.center() - QPoint(dialog->width() / 2, dialog->height() / 2);
    corner.setX(qBound(0, corner.x(), qMax(0, width() - dialog->width())));
    corner.setY(qBound(0, corner.y(), qMax(0, height() - dialog->height())));
    dialog->move(corner);
}
