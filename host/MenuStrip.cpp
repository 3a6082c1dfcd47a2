/*
 * Keeps the module's menu segments in a map keyed by position and lays them out left to right in
 * key order, with one stretch after them. createButton and createToggle make hidden MenuSegments
 * parented to the strip, and setSegment files one under a position, replaces what stood there and
 * rebuilds the layout. Each placing, enabling and toggling call is appended to the event list
 * before it acts. The map holds QPointers, so a segment deleted elsewhere reads as null and the
 * next rebuild drops it.
 */
#include "MenuStrip.h"

#include <QCoreApplication>

#include <QHBoxLayout>

#include "MenuSegment.h"

MenuStrip::MenuStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MenuStrip"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
}

MenuStrip::~MenuStrip() = default;

void MenuStrip::setSegment(int position, ISegment* segment)
{
    m_events.append({Event::Placed, position, 0});

    // A segment moves when it is placed again elsewhere.
    for (auto it = m_segments.begin(); it != m_segments.end();) {
        // A segment already filed under another position leaves that entry, so it is laid out
        // once; the widget itself is kept.
        if (it.key() != position && it.value() == segment)
            it = m_segments.erase(it);
        else
            ++it;
    }
    ISegment* previous = m_segments.value(position);
    // Placing the same segment again keeps it; only a different one is removed and deleted later.
    if (previous && previous != segment) {
        m_layout->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    if (segment) {
        segment->setParent(this);
        m_segments.insert(position, segment);
        // The segment asks the strip's guard at tap time, so a guard set on the strip afterwards
        // still applies; with none set, every tap passes.
        if (auto* menuSegment = qobject_cast<MenuSegment*>(segment))
            menuSegment->setTapGuard([this, menuSegment] { return !m_tapGuard || m_tapGuard(menuSegment); });
    } else {
        // A null segment empties the position; its old segment was already removed above.
        m_segments.remove(position);
    }
    rebuild();
}

void MenuStrip::setSegmentEnabled(int position, bool enabled, int flags)
{
    Q_UNUSED(flags)
    m_events.append({Event::Enabled, position, enabled ? 1 : 0});
    if (ISegment* segment = segmentAt(position))
        segment->setEnabled(enabled);
}

void MenuStrip::setToggleState(int position, ToggleStates state, int flags)
{
    Q_UNUSED(flags)
    m_events.append({Event::Toggled, position, static_cast<int>(state)});
    // A changed toggle announces itself, as a tap would.
    if (auto* segment = qobject_cast<MenuSegment*>(segmentAt(position)))
        segment->setToggleState(state);
}

QString MenuStrip::shownTitle(char const* title)
{
    // Null or empty gives an empty string, which createToggle replaces with the off title.
    return title == nullptr || *title == '\0' ? QString() : QCoreApplication::translate("Menu", title);
}

ISegment* MenuStrip::createButton(
    char const* title, QString const& iconPath, bool enabled, int style, QStringList const& extra, int kind)
{
    Q_UNUSED(style)
    Q_UNUSED(extra)
    Q_UNUSED(kind)
    // Parented at once, so a segment that is never placed cannot leak as a window.
    // The module hands its titles over untranslated, marked for the "Menu" context; the strip shows them translated.
    auto* segment = new MenuSegment(shownTitle(title), QString(), iconPath, false, ToggleOff, this);
    // Stays hidden until setSegment places it and rebuild shows it.
    segment->hide();
    segment->setEnabled(enabled);
    return segment;
}

ISegment* MenuStrip::createToggle(char const* offTitle, char const* onTitle, int style, QString const& iconPath,
    ToggleStates initial, bool enabled, int kind, QStringList const& offExtra, QStringList const& onExtra, int group)
{
    Q_UNUSED(style)
    Q_UNUSED(kind)
    Q_UNUSED(offExtra)
    Q_UNUSED(onExtra)
    Q_UNUSED(group)
    const QString off = shownTitle(offTitle);
    QString on = shownTitle(onTitle);
    // With no on title, both states show the off title; the segment is still a toggle, since true
    // is passed.
    if (on.isEmpty())
        on = off;
    auto* segment = new MenuSegment(off, on, iconPath, true, initial, this);
    segment->hide();
    segment->setEnabled(enabled);
    return segment;
}

ISegment* MenuStrip::segmentAt(int position) const
{
    // An empty position gives a null QPointer, so this returns null.
    return m_segments.value(position).data();
}

QList<int> MenuStrip::positions() const
{
    QList<int> result;
    for (auto it = m_segments.cbegin(); it != m_segments.cend(); ++it)
        if (it.value())
            result.append(it.key());
    return result;
}

void MenuStrip::clear()
{
    for (auto const& segment : qAsConst(m_segments)) {
        if (segment) {
            m_layout->removeWidget(segment);
            segment->hide();
            segment->deleteLater();
        }
    }
    m_segments.clear();
}

void MenuStrip::rebuild()
{
    // Ordered by position (the map's order), the stretch last.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    for (auto it = m_segments.begin(); it != m_segments.end();) {
        if (!it.value()) {
            it = m_segments.erase(it); // deleted by its owner meanwhile
            continue;
        }
        m_layout->addWidget(it.value());
        it.value()->show();
        ++it;
    }
    m_layout->addStretch(1);
}
