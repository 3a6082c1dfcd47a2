#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <functional>

#include "app/modules/StickLoad.h"

class DialogWindow;
class HostEnvironment;
class MenuSegment;
class MenuStrip;
class QAbstractButton;
class QTextStream;
class QWidget;

// The steps the command line's actions are made of: reading every node, the
// module's export, a load through its dialog, calibration mode on and off,
// the service menu's dialogs, files and pictures. The first failure's message
// is kept here for the whole run.
class RunSteps
{
    Q_DECLARE_TR_FUNCTIONS(RunSteps)

public:
    RunSteps(HostEnvironment* host, QWidget* mainWindow, MenuStrip* menu, QTextStream& out);

    HostEnvironment& host() const { return *m_host; }
    bool hasHost() const { return m_host != nullptr; }
    QWidget* mainWindow() const { return m_mainWindow; }
    MenuStrip* menu() const { return m_menu; }
    QTextStream& out() const { return m_out; }

    // Keeps the message and returns false, so a step can end with it.
    bool fail(QString const& message);
    QString error() const { return m_error; }
    void setError(QString const& message) { m_error = message; }

    // Whatever changes the instrument waits for its audit trail: false, with
    // the reason, when a line cannot be added to the service log now.
    bool checkAuditTrail();
    // Polls every node and waits for the answers.
    bool refreshValues();
    // Nodes that did not answer in full make the data incomplete: a failure.
    bool checkAnswers();
    QString exportDocument(int* count = nullptr);
    // Every write of the last load was taken by its node.
    bool checkWrites();
    // Files the host writes on its own (configuration, log, node memory) failed.
    bool checkHostFiles();
    // start makes the module open its load dialog; by default the text is handed over.
    StickLoad::Outcome runImport(
        QString const& text, bool confirmAll, QString* summary, std::function<bool()> const& start = nullptr);

    // Opens the calibration session before anything changes the instrument:
    // every node read back as the values found, the journal on disk.
    bool openSession();
    // Opens the session, then switches calibration mode on.
    bool switchCalibrationOn();
    // Switches calibration mode off again when this run switched it on.
    bool switchCalibrationOff();

    // The service menu's button of that title, null when there is none.
    MenuSegment* menuButton(QString const& title) const;
    // The menu segment with that title, tapped; the newest dialog it opened, or null.
    DialogWindow* openFromMenu(QString const& title);
    // Opens Info and finds its "Load from USB-Stick" (*load null, and the dialog
    // closed again, when it has none); false when Info did not open.
    bool openInfoLoadButton(QPointer<DialogWindow>& info, QAbstractButton** load);
    // Presses "Load from USB-Stick" and answers the stick module's request with the file.
    bool loadThroughInfo(QString const& path);

    bool save(QString const& path, QByteArray const& bytes);
    bool grab(QWidget* widget, QString const& path);

    // What the module shows for a source text it translates in the context.
    static QString shownText(char const* context, QString const& text);

    // After a tap: the dialog polls its node and shows the answers.
    static constexpr int DialogSettleMs = 300;
    // Menu titles as given on the command line; the module shows them translated.
    static QString const infoMenu;

private:
    HostEnvironment* m_host;
    QWidget* m_mainWindow;
    MenuStrip* m_menu;
    QTextStream& m_out;
    QString m_error;
    bool m_switchedCalibrationOn = false;
};
