#pragma once

#include <QFileInfoList>
#include <QObject>
#include <QString>
#include <functional>

#include "module/ILoadFromStickCallback.h"

class ILonCalibration;
class ModuleJournal;

// The instrument's stick module, played by a folder: asked by the module to
// fetch a calibration file, it lets someone choose one (loadRequested) and
// hands the file's text back through importFileFromStick.
class StickModule : public QObject, public ILoadFromStickCallback
{
    Q_OBJECT

public:
    explicit StickModule(ModuleJournal* journal, QObject* parent = nullptr);
    ~StickModule() override;

    void setDirectory(QString const& directory) { m_directory = directory; }
    QString directory() const { return m_directory; }
    void setModule(ILonCalibration* module) { m_module = module; }

    // ILoadFromStickCallback
    void loadFromStick() override;

    // Where a file named on the command line is: a name without a folder is a
    // file on the stick; any other path stands as it is.
    static QString pathOf(QString const& stickDirectory, QString const& name);
    // The calibration files on the stick, newest first.
    QFileInfoList calibrationFiles() const;
    // Decodes a file as the stick module of an instrument reads it.
    static bool readFile(QString const& path, QString* text, QString* error);
    // Asked before a text is handed over, since a load changes the
    // instrument; false with *error keeps the text back.
    void setBeforeHandOver(std::function<bool(QString* error)> before) { m_beforeHandOver = std::move(before); }
    // Gives the text to the module, which opens its load dialog; false with *error when it cannot.
    bool handOver(QString const& text, QString* error = nullptr);
    // readFile, then handOver; false with *error naming the file and the cause.
    bool importFile(QString const& path, QString* error);

signals:
    void loadRequested();

private:
    ModuleJournal* m_journal;
    ILonCalibration* m_module = nullptr;
    QString m_directory;
    std::function<bool(QString* error)> m_beforeHandOver;
};
