#pragma once

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "app/session/SessionDrift.h"

class CalibrationSession;
class QCheckBox;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
struct SessionRecord;

// The calibration session in the window: every export key with its value as
// found and its value now, marked where they differ; beside it the journal in
// words, a write as "U-mains Offset 3 → 7, taken" with its bytes folded
// under it; a box that finds a key in both; "Revert to as-found" and the
// session report.
class SessionPanel : public QWidget
{
    Q_OBJECT

public:
    SessionPanel(CalibrationSession* session, QString const& reportFolder, QWidget* parent = nullptr);
    ~SessionPanel() override;

    // Rows of values the panel asks room for.
    static constexpr int RowsWanted = 10;
    // The height that shows RowsWanted rows of values, the controls in two rows.
    QSize sizeHint() const override;

    // Rows changed since the values were found.
    int markedRows() const;
    // The journal lines shown (the filter applied), one text each, oldest first.
    QStringList journalLines() const;

    // How the report judges a session's drift since the instrument's last calibration.
    void setDriftSource(std::function<SessionDrift(SessionRecord const&)> drift) { m_drift = std::move(drift); }

signals:
    // A session report was saved at path.
    void reportWritten(SessionRecord const& session, QString const& path);

public slots:
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Many journal lines come in one burst: the view is redrawn once after it.
    void scheduleRefresh();
    void showValues(SessionRecord const& record);
    // Filters and actions, the status aside.
    QList<QWidget*> controls() const;
    bool fitsOneRow() const;
    void arrangeControls(bool oneRow);
    void showStatus();
    void readJournal(SessionRecord const& record);
    QTreeWidgetItem* addJournalLine(QDateTime const& time, QString const& text);
    void applyFilter();
    bool passesFilter(QTreeWidgetItem const* item) const;
    void showBytes(bool shown);
    void clearJournal();
    void revert();
    void saveReport();

    CalibrationSession* m_session;
    QString m_reportFolder;
    QHBoxLayout* m_controls = nullptr;
    QHBoxLayout* m_footer = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_status = nullptr;
    bool m_oneRow = false;
    QString m_statusText;
    QLineEdit* m_filter = nullptr;
    QTableWidget* m_table = nullptr;
    QTreeWidget* m_journal = nullptr;
    QCheckBox* m_changedOnly = nullptr;
    QCheckBox* m_bytes = nullptr;
    QPushButton* m_revert = nullptr;
    QPushButton* m_report = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QFont m_bytesFont;
    int m_journalShown = 0;
    // The lines of each variable's latest write that wait for its outcome.
    QHash<QString, QList<QTreeWidgetItem*>> m_awaiting;
    bool m_refreshPending = false;
    std::function<SessionDrift(SessionRecord const&)> m_drift;
};
