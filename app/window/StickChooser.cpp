/*
 * Lets the user pick one of the given .xml calibration files from the stick, and shows beside the
 * list what the highlighted file would change. Each file is judged once in the constructor by
 * StickPreview, against the instrument's values and the network type, and kept by absolute path.
 * Moving the current row calls showPreview, which looks the judgement up by the path stored on the
 * row and enables Open only for a file the module takes. chosenFile reads that same stored path
 * once the dialog is accepted.
 */
#include "app/window/StickChooser.h"

#include <QBrush>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/session/CalibrationDiff.h"
#include "host/NVData.h"

namespace {

// The path is kept on the name cell so chosenFile and showPreview never depend on the displayed
// text.
constexpr int kPathRole = Qt::UserRole;
// Fits a 1024 x 600 screen with the window's frame.
constexpr int kWidth = 920;
constexpr int kHeight = 480;
constexpr int kInset = 16;
// The splitter starts with 460 for the list and 920 - 460 = 460 for the preview.
constexpr int kListWidth = 460;

enum FileColumn
{
    FileName,
    FileSize,
    FileDate,
    FileModule
};

enum RowColumn
{
    RowKey,
    RowInstrument,
    RowFile
};

QColor const kRefused(176, 0, 32);
QColor const kNotHeld(110, 110, 110);
QColor const kNotice(140, 90, 0);

} // namespace

StickChooser::StickChooser(
    QString const& stickDirectory, QFileInfoList const& files, QMap<int, QString> const& instrument, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("stickChooser"));
    setWindowTitle(tr("Load from USB stick"));

    // An empty list only gets the sentence, because the preview pane is hidden below.
    auto* where = new QLabel(files.isEmpty() ? tr("No calibration file (*.xml) on the stick %1.").arg(stickDirectory)
                                             : tr("Calibration files on the stick %1:").arg(stickDirectory),
        this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_files = new QTreeWidget(this);
    m_files->setObjectName(QStringLiteral("stickFiles"));
    m_files->setRootIsDecorated(false);
    m_files->setHeaderLabels({tr("File"), tr("Size"), tr("Date"), tr("Module")});
    QLocale const locale;
    for (QFileInfo const& file : files) {
        QString const path = file.absoluteFilePath();
        // QHash::insert replaces an earlier entry with the same path, so each path keeps one
        // preview.
        StickPreview const preview = StickPreview::ofFile(path, instrument, NVData::m_NetworkType);
        m_previews.insert(path, preview);
        auto* row = new QTreeWidgetItem(m_files,
            {file.fileName(), locale.formattedDataSize(file.size()),
                locale.toString(file.lastModified(), QLocale::ShortFormat),
                preview.taken() ? tr("takes it") : tr("refuses it")});
        row->setData(FileName, kPathRole, path);
        row->setTextAlignment(FileSize, Qt::AlignRight | Qt::AlignVCenter);
        // A refused row is red in all four columns, and each cell's tooltip gives the reason
        // without the row being highlighted.
        if (!preview.taken()) {
            for (int column = FileName; column <= FileModule; ++column) {
                row->setForeground(column, kRefused);
                row->setToolTip(column, preview.verdictText());
            }
        }
    }
    // Every column fits its contents except the file name, which takes the spare width; with the
    // last-section stretch off, the Module column doesn't absorb it.
    m_files->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_files->header()->setSectionResizeMode(FileName, QHeaderView::Stretch);
    m_files->header()->setStretchLastSection(false);

    // What the highlighted file would change.
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("stickVerdict"));
    m_verdict->setWordWrap(true);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("stickCounts"));
    m_rows = new QTreeWidget(this);
    m_rows->setObjectName(QStringLiteral("stickPreview"));
    m_rows->setRootIsDecorated(false);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setHeaderLabels({tr("Key"), tr("Instrument"), tr("File")});
    m_rows->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_rows->header()->setSectionResizeMode(RowKey, QHeaderView::Stretch);
    m_rows->header()->setStretchLastSection(false);
    m_notices = new QLabel(this);
    m_notices->setObjectName(QStringLiteral("stickNotices"));
    m_notices->setWordWrap(true);
    m_notices->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The notices keep their colour through a palette of their own, so later verdict palette
    // changes don't touch them.
    QPalette notices = m_notices->palette();
    notices.setColor(QPalette::WindowText, kNotice);
    m_notices->setPalette(notices);

    auto* preview = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_verdict);
    previewLayout->addWidget(m_counts);
    previewLayout->addWidget(m_rows, 1);
    previewLayout->addWidget(m_notices);
    // Keeps a refused file's reason at the top when there is no table below it.
    previewLayout->addStretch();
    // The preview is hidden when there are no files, so the dialog shows only the sentence and the
    // buttons.
    preview->setVisible(!files.isEmpty());

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_files);
    splitter->addWidget(preview);
    splitter->setSizes({kListWidth, kWidth - kListWidth});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    m_open = buttons->button(QDialogButtonBox::Open);
    // currentItemChanged also passes the previous item, and Qt drops it because showPreview takes
    // only the current one.
    connect(m_files, &QTreeWidget::currentItemChanged, this, &StickChooser::showPreview);
    // Double click or Enter goes through chooseActivated rather than accept, so the Open button's
    // state decides.
    connect(m_files, &QTreeWidget::itemActivated, this, &StickChooser::chooseActivated);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    // Never wider or taller than the window it opens over: on a small screen
    // the file list and the preview share what there is.
    QSize size(kWidth, kHeight);
    // For example, a parent window of 800 x 600 gives 784 x 584, and bounding 920 x 480 by it
    // gives 784 x 480.
    if (parent != nullptr)
        size = size.boundedTo(parent->window()->size() - QSize(kInset, kInset));
    resize(size);

    // Making the first row current fires currentItemChanged, which already previews it. The
    // explicit call below covers an empty list, where no signal fires, so Open starts disabled.
    if (m_files->topLevelItemCount() > 0)
        m_files->setCurrentItem(m_files->topLevelItem(0));
    showPreview(m_files->currentItem());
}

StickChooser::~StickChooser() = default;

QString StickChooser::chosenFile() const
{
    QTreeWidgetItem const* current = m_files->currentItem();
    // Gives an empty string when no row is current.
    return current != nullptr ? current->data(FileName, kPathRole).toString() : QString();
}

void StickChooser::showPreview(QTreeWidgetItem* current)
{
    // Rows are cleared first, so a refused file or a missing entry never shows the previous file's
    // table.
    m_rows->clear();
    auto const found
        = current != nullptr ? m_previews.constFind(current->data(FileName, kPathRole).toString()) : m_previews.cend();
    // No current row, or a path with no preview: everything is cleared and Open is disabled.
    if (found == m_previews.cend()) {
        m_verdict->clear();
        m_counts->clear();
        m_notices->clear();
        m_open->setEnabled(false);
        return;
    }
    StickPreview const& preview = *found;
    m_open->setEnabled(preview.taken());

    m_verdict->setText(preview.verdictText());
    // Font and palette are set on every call from the label's font and the dialog's palette, so a
    // taken file undoes the bold red a refused one left behind.
    QFont verdictFont = m_verdict->font();
    verdictFont.setBold(!preview.taken());
    m_verdict->setFont(verdictFont);
    QPalette verdictColours = palette();
    if (!preview.taken())
        verdictColours.setColor(QPalette::WindowText, kRefused);
    m_verdict->setPalette(verdictColours);

    // For a refused file the counts and table are hidden, and the verdict alone explains why.
    m_counts->setVisible(preview.taken());
    m_rows->setVisible(preview.taken());
    m_counts->setText(preview.countsText());
    QFont changedFont = m_rows->font();
    changedFont.setBold(true);
    // Changed rows come first with the file's value in bold; rows the instrument does not hold
    // follow in grey.
    for (StickPreview::Row const& row : preview.changed()) {
        auto* item = new QTreeWidgetItem(m_rows, {CalibrationDiff::nameOf(row.parameter), row.instrument, row.file});
        item->setFont(RowFile, changedFont);
    }
    for (StickPreview::Row const& row : preview.notHeld()) {
        auto* item = new QTreeWidgetItem(m_rows, {CalibrationDiff::nameOf(row.parameter), row.instrument, row.file});
        item->setToolTip(RowKey, tr("The instrument does not hold this value; the module passes it over."));
        for (int column = RowKey; column <= RowFile; ++column)
            item->setForeground(column, kNotHeld);
    }
    // Both value columns of every row are right-aligned so numbers line up.
    for (int column = RowInstrument; column <= RowFile; ++column) {
        for (int i = 0; i < m_rows->topLevelItemCount(); ++i)
            m_rows->topLevelItem(i)->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_notices->setText(preview.notices().join(QLatin1Char('\n')));
    // The notices line takes no space when there are none.
    m_notices->setVisible(!preview.notices().isEmpty());
}

void StickChooser::chooseActivated()
{
    // A file the module would refuse is not chosen by a double click either.
    if (m_open->isEnabled())
        accept();
}
