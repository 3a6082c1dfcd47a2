/*
 * Sizes its panel itself: fitPanel gives it the viewport's room but never less than the panel's
 * minimum, so scroll bars appear only below that minimum. It refits on its own resizes and,
 * through an event filter, whenever the panel's layout asks for new geometry. The size hints
 * follow the panel's, and setKeepsHeight makes the minimum height the panel's minimum plus a
 * horizontal scroll bar.
 */
#include "app/window/PanelScrollArea.h"

#include <QEvent>
#include <QScrollBar>

PanelScrollArea::PanelScrollArea(QWidget* panel, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The panel is sized here, by its minimum rather than its preferred size.
    setWidgetResizable(false);
    setWidget(panel);
    // Catches the panel's layout requests, so content that grows or shrinks is refitted at once.
    panel->installEventFilter(this);
}

PanelScrollArea::~PanelScrollArea() = default;

QSize PanelScrollArea::sizeHint() const
{
    // Asked anew each time: the panel's content changes while the window runs.
    int const frame = 2 * frameWidth();
    // The frame is counted on both sides.
    return widget() != nullptr ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
}

void PanelScrollArea::setKeepsHeight(bool keeps)
{
    m_keepsHeight = keeps;
    // Makes the enclosing layout read minimumSizeHint again.
    updateGeometry();
}

QSize PanelScrollArea::minimumSizeHint() const
{
    QSize least = QScrollArea::minimumSizeHint();
    if (m_keepsHeight && widget() != nullptr) {
        int const frame = 2 * frameWidth();
        // Room is left for the horizontal scroll bar, the only one that can appear at this height.
        int const scrollBar = horizontalScrollBar()->sizeHint().height();
        least.setHeight(widget()->minimumSizeHint().expandedTo(widget()->minimumSize()).height() + frame + scrollBar);
    }
    return least;
}

void PanelScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitPanel();
}

bool PanelScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fitPanel();
    return QScrollArea::eventFilter(watched, event);
}

void PanelScrollArea::fitPanel()
{
    QWidget* panel = widget();
    if (panel == nullptr)
        return;
    // Viewport size when no scroll bar is shown.
    QSize const room = maximumViewportSize();
    QSize const least = panel->minimumSizeHint().expandedTo(panel->minimumSize());
    QSize size = room.expandedTo(least);
    // A scroll bar in one direction takes room from the other.
    if (size.height() > room.height())
        size.setWidth(qMax(least.width(), room.width() - verticalScrollBar()->sizeHint().width()));
    if (size.width() > room.width())
        size.setHeight(qMax(least.height(), room.height() - horizontalScrollBar()->sizeHint().height()));
    if (panel->size() != size)
        panel->resize(size);
}
