#include "MenuSegment.h"

#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include "SvgLoader.h"

namespace {

constexpr int kIconSide = 48;
// Room around the icon and the text inside the button.
constexpr int kPadding = 8;
constexpr int kPreferredWidth = 96;
// A title wraps onto at most this many lines under the icon.
constexpr int kTextLines = 2;

// The places a title may break: after a blank or a hyphen.
QStringList words(QString const& title)
{
    QStringList pieces;
    QString piece;
    for (QChar const c : title) {
        piece += c;
        if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// The title in lines no wider than width where it can break, filled greedily.
QString wrapped(QString const& title, QFontMetrics const& metrics, int width)
{
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    QStringList lines;
    QString line;
    for (QString const& word : words(title)) {
        if (!line.isEmpty() && metrics.horizontalAdvance((line + word).trimmed()) > width) {
            lines << line.trimmed();
            line.clear();
        }
        line += word;
    }
    lines << line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

MenuSegment::MenuSegment(QString const& offTitle, QString const& onTitle, QString const& iconPath, bool toggle,
    ToggleStates initial, QWidget* parent)
    : ISegment(parent)
    , m_offTitle(offTitle)
    , m_onTitle(onTitle)
    , m_iconPath(iconPath)
    , m_toggle(toggle || !onTitle.isEmpty())
    , m_state(initial == ToggleOn ? ToggleOn : ToggleOff)
{
    // Lets stateChanged travel through queued connections and signal spies.
    qRegisterMetaType<ToggleStates>("ToggleStates");

    m_button = new QToolButton(this);
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_button->setCheckable(false); // the segment owns the toggle state
    // Only a tap chooses a segment: Tab must not bring a key to "Calibration",
    // whose Space would switch the nodes' mode.
    m_button->setFocusPolicy(Qt::NoFocus);
    // The segment's own hints size it; the button fills whatever it gets.
    m_button->setMinimumSize(kIconSide, kIconSide);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const QImage image = svgLoader::SVG::loadImage(iconPath, kIconSide, kIconSide, 0, QColor(), true, true);
    if (!image.isNull()) {
        m_button->setIcon(QIcon(QPixmap::fromImage(image)));
        m_button->setIconSize(QSize(kIconSide, kIconSide));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (!m_tapGuard || m_tapGuard())
            tap();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    refresh();
}

MenuSegment::~MenuSegment() = default;

QStringList MenuSegment::titles() const
{
    QStringList shown{m_offTitle};
    if (m_toggle && !m_onTitle.isEmpty())
        shown << m_onTitle;
    return shown;
}

QSize MenuSegment::sizeHint() const
{
    QFontMetrics const metrics = m_button->fontMetrics();
    int width = kPreferredWidth - 2 * kPadding;
    for (QString const& title : titles())
        width = qMax(width, metrics.horizontalAdvance(title));
    return {width + 2 * kPadding, minimumSizeHint().height()};
}

QSize MenuSegment::minimumSizeHint() const
{
    QFontMetrics const metrics = m_button->fontMetrics();
    int width = kIconSide;
    for (QString const& title : titles())
        for (QString const& word : words(title))
            width = qMax(width, metrics.horizontalAdvance(word.trimmed()));
    return {width + 2 * kPadding, kIconSide + kTextLines * metrics.lineSpacing() + 2 * kPadding};
}

void MenuSegment::resizeEvent(QResizeEvent* event)
{
    ISegment::resizeEvent(event);
    refresh();
}

QString MenuSegment::title() const
{
    return m_toggle && m_state == ToggleOn && !m_onTitle.isEmpty() ? m_onTitle : m_offTitle;
}

void MenuSegment::setToggleState(ToggleStates state)
{
    // Every value other than on counts as off.
    const ToggleStates normalized = state == ToggleOn ? ToggleOn : ToggleOff;
    if (!m_toggle || normalized == m_state)
        return;
    m_state = normalized;
    refresh();
    emit stateChanged(m_state);
}

void MenuSegment::tap()
{
    if (!isEnabled())
        return;
    if (m_toggle)
        setToggleState(m_state == ToggleOn ? ToggleOff : ToggleOn);
    else
        emit clicked();
}

void MenuSegment::refresh()
{
    // Narrower than its title, the segment shows it on two lines.
    m_button->setText(wrapped(title(), m_button->fontMetrics(), width() - 2 * kPadding));
    // A pressed look shows a toggle that is on.
    m_button->setDown(m_toggle && m_state == ToggleOn);
    m_button->setAutoRaise(!(m_toggle && m_state == ToggleOn));
}
