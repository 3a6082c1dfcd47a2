#include "app/window/ServiceLogPanel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>

#include "host/LoggingCtrl.h"

ServiceLogPanel::ServiceLogPanel(LoggingCtrl* logger, QWidget* parent)
    : QWidget(parent)
{
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("serviceLog"));
    m_view->setReadOnly(true);
    m_view->setMaximumBlockCount(MaxLines);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* file = new QLabel(tr("File: %1").arg(logger->logFile()), this);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(file);
    layout->addWidget(m_view);

    for (QString const& line : logger->serviceTail())
        m_view->appendPlainText(line);
    // Only the reader decides whether the view follows: the text edit moves
    // by itself as well (to its cursor at the top when it is shown again
    // after lines came while it was hidden), and must not end the following.
    QScrollBar* bar = m_view->verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this,
        [this, bar] { m_following = bar->sliderPosition() >= bar->maximum(); });
    connect(logger, &LoggingCtrl::serviceLogged, this, &ServiceLogPanel::addLine);
}

ServiceLogPanel::~ServiceLogPanel() = default;

QString ServiceLogPanel::text() const
{
    return m_view->toPlainText();
}

void ServiceLogPanel::addLine(QString const& text)
{
    m_view->appendPlainText(
        QStringLiteral("%1  %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), text));
    if (m_following)
        scrollToNewest();
}

void ServiceLogPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view has been shown already and has scrolled to its cursor.
    if (m_following)
        scrollToNewest();
}

void ServiceLogPanel::scrollToNewest()
{
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}
