/*
 * A dock panel that shows the instrument profile the host environment runs and lets the user
 * switch to another profile and set simulated faults. The constructor builds both groups inside a
 * scroll area, then follows the host's instrumentChanged and faultsChanged signals with
 * showInstrument and showFaults; showInstrument ends by calling showFaults. Edits to the fault
 * fields go through applyFaults, which takes the host's current faults, overwrites the fields this
 * panel owns and hands them back with setFaults. Fields are filled under QSignalBlocker, so
 * showing the host's state does not write it back.
 */
#include "app/window/ProfilePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/HostEnvironment.h"
#include "host/LonStrings.h"
#include "sim/InstrumentProfile.h"

namespace {

// Upper bound of the latency field: from 0 up to one minute per answer.
constexpr int kMaxLatencyMs = 60000;
// With loss switched on, lossRate is therefore never below 0.001, so showFaults can read any rate
// above zero as the switch being on.
constexpr double kMinLossPercent = 0.1;
// Shown until the host reports a nonzero rate; applyFaults turns 50 % into a lossRate of 0.5.
constexpr double kDefaultLossPercent = 50;
// The docks beside the stage are narrow: choices shrink to this many letters
// and show the rest in their tool tip.
constexpr int kShortestChoice = 6;

QString yesNo(bool value)
{
    return value ? QCoreApplication::translate("ProfilePanel", "yes")
                 : QCoreApplication::translate("ProfilePanel", "no");
}

// Read-only text that can still be selected and copied, and wraps to fit a narrow dock.
QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// The high byte of the id is the node number: 0x0312 gives "0x0312" followed by the name
// LonStrings gives node 3, and 0x12 is padded to "0x0012" with node 0.
QString variableText(unsigned short nvId)
{
    return QStringLiteral("0x%1 %2")
        .arg(nvId, 4, 16, QLatin1Char('0'))
        .arg(LonStrings::getNodeName(static_cast<unsigned char>(nvId >> 8)));
}

void shrinkable(QComboBox* choice)
{
    // The combo box is sized for six characters rather than its longest item, so it never forces
    // the dock wider.
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(kShortestChoice);
}

// A choice shows its whole text when pointed at.
void tipCurrent(QComboBox* choice)
{
    // Profile items carry their description as ToolTipRole data; variable items carry none and
    // fall back to their text.
    QString const tip = choice->currentData(Qt::ToolTipRole).toString();
    choice->setToolTip(tip.isEmpty() ? choice->currentText() : tip);
}

} // namespace

ProfilePanel::ProfilePanel(HostEnvironment* host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    // The dock may be far smaller than what it shows: it scrolls, and long
    // texts wrap, so nothing is cut off.
    auto* contents = new QWidget;
    // buildInstrument and buildFaults create every field the loop below and showInstrument use, so
    // they must run first.
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(buildInstrument(contents));
    column->addWidget(buildFaults(contents));
    column->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The contents take the scroll area's width, so labels wrap instead of widening the panel.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(contents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The wheel scrolls the panel: a value only changes once its field was chosen.
    for (QWidget* field : std::initializer_list<QWidget*>{m_profiles, m_lossPercent, m_shortVariable, m_latency}) {
        // Without wheel focus, a field takes focus only by click or Tab, which is what the event
        // filter tests.
        field->setFocusPolicy(Qt::StrongFocus);
        field->installEventFilter(this);
    }

    connect(m_host, &HostEnvironment::instrumentChanged, this, &ProfilePanel::showInstrument);
    connect(m_host, &HostEnvironment::faultsChanged, this, &ProfilePanel::showFaults);
    // Fills every field once at start, faults included, since showInstrument ends with showFaults.
    showInstrument();
}

ProfilePanel::~ProfilePanel() = default;

bool ProfilePanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QWidget*>(watched);
    // Returning true keeps the unfocused field from acting on the wheel; because the event is left
    // ignored, Qt goes on to offer it to the parents.
    if (event->type() == QEvent::Wheel && field != nullptr && !field->hasFocus()) {
        // Passed on to the scroll area.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* ProfilePanel::buildInstrument(QWidget* parent)
{
    auto* group = new QWidget(parent);
    group->setObjectName(QStringLiteral("instrumentGroup"));

    m_profiles = new QComboBox(group);
    m_profiles->setObjectName(QStringLiteral("instrumentProfile"));
    m_profiles->setAccessibleName(tr("Profile"));
    shrinkable(m_profiles);
    // Each item's data is the profile name, which findData in showInstrument and switchToChosen
    // look up.
    for (InstrumentProfile const& profile : InstrumentProfile::all()) {
        m_profiles->addItem(profile.name, profile.name);
        m_profiles->setItemData(m_profiles->count() - 1, profile.description, Qt::ToolTipRole);
    }
    m_switch = new QPushButton(tr("Switch"), group);
    m_switch->setObjectName(QStringLiteral("switchInstrument"));
    m_switch->setToolTip(tr("Shuts the module down and starts it again on the chosen instrument, "
                            "with that instrument's own node memory file."));
    connect(m_profiles, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        tipCurrent(m_profiles);
        // Switch is enabled only while the chosen profile differs from the one running.
        m_switch->setEnabled(m_profiles->currentData().toString() != m_host->profile().name);
    });
    connect(m_switch, &QPushButton::clicked, this, &ProfilePanel::switchToChosen);
    // One above the other: side by side they would not fit a narrow dock.
    auto* choice = new QVBoxLayout;
    choice->addWidget(m_profiles);
    choice->addWidget(m_switch, 0, Qt::AlignRight);

    m_description = valueLabel(group);
    m_networkType = valueLabel(group);
    m_hardware = valueLabel(group);
    m_version = valueLabel(group);
    m_hvDcControl = valueLabel(group);
    m_adapter = valueLabel(group);
    // A path has no room to wrap: it scrolls in its field and shows whole in the tip.
    m_memoryFile = new QLineEdit(group);
    m_memoryFile->setObjectName(QStringLiteral("instrumentFile"));
    m_memoryFile->setReadOnly(true);
    m_memoryFile->setFrame(false);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(tr("Description"), m_description);
    form->addRow(tr("Network type"), m_networkType);
    form->addRow(tr("Hardware"), m_hardware);
    form->addRow(tr("Version"), m_version);
    form->addRow(tr("HV DC control"), m_hvDcControl);
    form->addRow(tr("Adapter"), m_adapter);
    form->addRow(tr("Memory file"), m_memoryFile);

    m_nodes = new QTreeWidget(group);
    m_nodes->setObjectName(QStringLiteral("profileNodes"));
    m_nodes->setRootIsDecorated(false);
    m_nodes->setHeaderLabels({tr("Node"), tr("Name"), tr("Versions")});
    m_nodes->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // No inner scrolling: showInstrument sets the list's height to fit every row.
    m_nodes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choice);
    layout->addLayout(form);
    layout->addWidget(m_nodes);
    return group;
}

QWidget* ProfilePanel::buildFaults(QWidget* parent)
{
    auto* group = new QGroupBox(tr("Simulated faults"), parent);
    group->setObjectName(QStringLiteral("faultSwitches"));

    m_refuseWrites = new QCheckBox(tr("Refuse writes"), group);
    m_refuseWrites->setObjectName(QStringLiteral("faultRefuseWrites"));
    m_refuseWrites->setToolTip(tr("Every write is answered as not taken and the node keeps its value."));

    m_loss = new QCheckBox(tr("Lose answers"), group);
    m_loss->setObjectName(QStringLiteral("faultLoss"));
    m_loss->setToolTip(tr("This share of the answers to polls never comes."));
    m_lossPercent = new QDoubleSpinBox(group);
    m_lossPercent->setObjectName(QStringLiteral("faultLossPercent"));
    m_lossPercent->setRange(kMinLossPercent, 100);
    m_lossPercent->setDecimals(1);
    m_lossPercent->setSuffix(QStringLiteral(" %"));
    m_lossPercent->setValue(kDefaultLossPercent);
    // valueChanged comes only on Enter or leaving the field, so typing 12.5 does not apply 1 and
    // 12 on the way.
    m_lossPercent->setKeyboardTracking(false);

    m_short = new QCheckBox(tr("Short answers"), group);
    m_short->setObjectName(QStringLiteral("faultShort"));
    m_short->setToolTip(tr("The answers of this variable come with bytes missing at their end."));
    m_shortVariable = new QComboBox(group);
    m_shortVariable->setObjectName(QStringLiteral("faultShortVariable"));
    shrinkable(m_shortVariable);

    auto* latencyLabel = new QLabel(tr("Latency"), group);
    latencyLabel->setToolTip(tr("Every answer waits this long."));
    m_latency = new QSpinBox(group);
    m_latency->setObjectName(QStringLiteral("faultLatency"));
    m_latency->setRange(0, kMaxLatencyMs);
    m_latency->setSuffix(QStringLiteral(" ms"));
    m_latency->setKeyboardTracking(false);
    latencyLabel->setBuddy(m_latency);

    // Writes refused for a broken record stay refused: said here, since the switch cannot lift it.
    m_refusal = new QLabel(group);
    m_refusal->setObjectName(QStringLiteral("faultRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("QLabel { color: #b00020; }"));
    // Stays hidden until showFaults gets a non-empty refusal from the host.
    m_refusal->hide();

    // Where the dock is narrow, a switch's value goes below it.
    auto* form = new QFormLayout(group);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(m_refuseWrites);
    form->addRow(m_loss, m_lossPercent);
    form->addRow(m_short, m_shortVariable);
    form->addRow(latencyLabel, m_latency);
    form->addRow(m_refusal);

    // Any change to a switch or value is sent to the host at once through applyFaults.
    connect(m_refuseWrites, &QCheckBox::toggled, this, &ProfilePanel::applyFaults);
    connect(m_loss, &QCheckBox::toggled, this, &ProfilePanel::applyFaults);
    connect(m_lossPercent, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ProfilePanel::applyFaults);
    connect(m_short, &QCheckBox::toggled, this, &ProfilePanel::applyFaults);
    connect(m_shortVariable, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        tipCurrent(m_shortVariable);
        // Picking another variable changes nothing at the host while short answers are off.
        if (m_short->isChecked())
            applyFaults();
    });
    connect(m_latency, QOverload<int>::of(&QSpinBox::valueChanged), this, &ProfilePanel::applyFaults);
    return group;
}

void ProfilePanel::showInstrument()
{
    InstrumentProfile const& profile = m_host->profile();
    {
        // Blocked so setting the index does not run the chooser's slot; the tip and the Switch
        // button are then set by hand, disabled because the shown profile is the one running. A
        // name not in the list gives index -1 and an empty choice.
        QSignalBlocker const blocker(m_profiles);
        m_profiles->setCurrentIndex(m_profiles->findData(profile.name));
    }
    tipCurrent(m_profiles);
    m_switch->setEnabled(false);

    m_description->setText(profile.description);
    m_networkType->setText(QString::number(profile.networkType));
    m_hardware->setText(QString::number(profile.hardware));
    m_version->setText(profile.hardwareVersion);
    m_hvDcControl->setText(yesNo(profile.hvDcControl));
    m_adapter->setText(tr("HV level %1, high power %2, 60 kV/25 uF %3")
                           .arg(QString::number(profile.adapterHvLevel), yesNo(profile.adapterHighPower),
                               yesNo(profile.adapter60kV25uF)));
    QString const file = m_host->instrumentFile();
    m_memoryFile->setText(file);
    m_memoryFile->setToolTip(file);
    // The file name is what tells instruments apart.
    m_memoryFile->setCursorPosition(file.size());

    m_nodes->clear();
    for (InstrumentProfile::Node const& node : profile.nodes) {
        QStringList versions;
        for (unsigned short version : node.versions)
            versions << QStringLiteral("0x%1").arg(version, 3, 16, QLatin1Char('0'));
        auto* item = new QTreeWidgetItem(
            {QString::number(node.number), LonStrings::getNodeName(node.number), versions.join(QStringLiteral(", "))});
        for (int column = 0; column < item->columnCount(); ++column)
            item->setToolTip(column, item->text(column));
        m_nodes->addTopLevelItem(item);
    }
    // Every node shows; the panel scrolls instead of the list.
    int const rows = qMax(1, m_nodes->topLevelItemCount());
    int const rowHeight = qMax(m_nodes->sizeHintForRow(0), m_nodes->fontMetrics().height());
    // Header plus rows plus both frames plus the horizontal scroll bar, which columns sized to
    // their contents may need: header 24, three rows of 20, frame 1 and bar 16 give 24 + 60 + 2 +
    // 16 = 102.
    m_nodes->setFixedHeight(m_nodes->header()->sizeHint().height() + rows * rowHeight + 2 * m_nodes->frameWidth()
        + m_nodes->horizontalScrollBar()->sizeHint().height());

    {
        // Rebuilding the list must not apply faults; showFaults then picks the current variable.
        QSignalBlocker const blocker(m_shortVariable);
        m_shortVariable->clear();
        for (unsigned short const nvId : profile.variables.keys()) {
            m_shortVariable->addItem(variableText(nvId), nvId);
        }
    }
    showFaults();
}

void ProfilePanel::showFaults()
{
    // Every fault field stays blocked until the function ends, so none of the settings below calls
    // applyFaults.
    LonSimulator::Faults const faults = m_host->faults();
    QSignalBlocker const writes(m_refuseWrites);
    QSignalBlocker const loss(m_loss);
    QSignalBlocker const lossPercent(m_lossPercent);
    QSignalBlocker const shortAnswers(m_short);
    QSignalBlocker const shortVariable(m_shortVariable);
    QSignalBlocker const latency(m_latency);

    m_refuseWrites->setChecked(faults.failWrites);
    m_loss->setChecked(faults.lossRate > 0);
    // With loss off the field keeps its last percentage and is greyed out; a rate of 0.25 shows as
    // 25.0 %.
    if (faults.lossRate > 0)
        m_lossPercent->setValue(faults.lossRate * 100);
    m_lossPercent->setEnabled(faults.lossRate > 0);
    m_short->setChecked(!faults.shortAnswers.isEmpty());
    if (!faults.shortAnswers.isEmpty()) {
        // Only the first variable is shown; since applyFaults writes back at most one, any further
        // entries are dropped on the next edit.
        unsigned short const nvId = faults.shortAnswers.first();
        // A variable the instrument does not have may be asked for on the command line.
        if (m_shortVariable->findData(nvId) < 0)
            m_shortVariable->addItem(variableText(nvId), nvId);
        // Found now in every case, since a missing id was just added.
        m_shortVariable->setCurrentIndex(m_shortVariable->findData(nvId));
    }
    m_shortVariable->setEnabled(!faults.shortAnswers.isEmpty());
    tipCurrent(m_shortVariable);
    m_latency->setValue(faults.latencyMs);

    QString const refusal = m_host->writeRefusal();
    m_refusal->setText(tr("Writes are refused whatever is chosen here: %1").arg(refusal));
    // The text is always set, but shows only when the host gives a reason.
    m_refusal->setVisible(!refusal.isEmpty());
}

void ProfilePanel::applyFaults()
{
    // Starting from the host's faults keeps any setting this panel has no field for.
    LonSimulator::Faults faults = m_host->faults();
    faults.failWrites = m_refuseWrites->isChecked();
    // 12.5 % becomes 0.125; with the switch off the rate is 0, whatever the field holds.
    faults.lossRate = m_loss->isChecked() ? m_lossPercent->value() / 100 : 0;
    faults.shortAnswers.clear();
    // With short answers on but no variable in the list, the host gets none, and showFaults will
    // then show the switch off.
    if (m_short->isChecked() && m_shortVariable->currentIndex() >= 0)
        faults.shortAnswers << static_cast<unsigned short>(m_shortVariable->currentData().toUInt());
    faults.latencyMs = m_latency->value();
    m_host->setFaults(faults);
}

// True only when the host switched; no chosen profile, or the one already running, returns false
// without asking.
bool ProfilePanel::switchToChosen()
{
    QString const name = m_profiles->currentData().toString();
    if (name.isEmpty() || name == m_host->profile().name)
        return false;
    // The user is asked only while a calibration session is open; any answer but Yes keeps the
    // instrument.
    if (m_host->session().isOpen()
        && QMessageBox::question(this, tr("Switch the instrument"),
               tr("A calibration session is open. Switching to instrument %1 switches calibration mode off and "
                  "ends the session. Switch the instrument?")
                   .arg(name))
            != QMessageBox::Yes)
        return false;

    // The switch runs while the user waits; the cursor is restored on both outcomes, since nothing
    // lies between the two calls.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool const switched = m_host->switchProfile(name);
    QApplication::restoreOverrideCursor();
    if (!switched) {
        // The host may have gone back to the instrument it ran: show what runs.
        showInstrument();
        QMessageBox::warning(
            this, tr("Switch the instrument"), tr("The instrument was not switched:\n%1").arg(m_host->errorString()));
    }
    return switched;
}
