#pragma once

#include <QDialog>
#include <QFileInfoList>
#include <QHash>
#include <QMap>

#include "app/session/StickPreview.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The stick module's file chooser: the calibration files on the stick, newest
// first, with size and date, and beside them what the highlighted file would
// change on the instrument. A file the module would refuse is marked, says
// why, and cannot be chosen: loading it could only end in "Invalid file" or
// in no dialog at all.
class StickChooser : public QDialog
{
    Q_OBJECT

public:
    // instrument: the values the nodes hold, by parameter number.
    StickChooser(QString const& stickDirectory, QFileInfoList const& files, QMap<int, QString> const& instrument,
        QWidget* parent = nullptr);
    ~StickChooser() override;

    // The chosen file's path; empty when none is chosen.
    QString chosenFile() const;

private:
    void showPreview(QTreeWidgetItem* current);
    void chooseActivated();

    QTreeWidget* m_files = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_counts = nullptr;
    QTreeWidget* m_rows = nullptr;
    QLabel* m_notices = nullptr;
    QPushButton* m_open = nullptr;
    // Every file's preview, by path: judged once, when the chooser opens.
    QHash<QString, StickPreview> m_previews;
};
