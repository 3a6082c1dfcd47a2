#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

// The language the workbench speaks: the module's and the workbench's texts
// from loncal_<code>.qm, and Qt's own texts (standard buttons, file dialogs)
// from Qt's qtbase_<code>.qm. The translators stay installed while this
// object lives.
class WorkbenchLanguage
{
    Q_DECLARE_TR_FUNCTIONS(WorkbenchLanguage)

public:
    // ownFolders are searched in order for loncal_<code>.qm; qtFolder holds Qt's files.
    WorkbenchLanguage(QStringList ownFolders, QString qtFolder);
    ~WorkbenchLanguage();
    WorkbenchLanguage(WorkbenchLanguage const&) = delete;
    WorkbenchLanguage& operator=(WorkbenchLanguage const&) = delete;

    // Installs the language asked for (empty: the system's) before the module
    // starts, so its first dialog is right. Only a language asked for by name
    // may fail, with *error; English is the source itself.
    bool install(QString const& code, QString* error);
    // Set when the language has a translation but Qt's own file for it is
    // missing: Qt's buttons stay English. Empty otherwise.
    QString notice() const { return m_notice; }

    // "de, en": the codes --language takes.
    QString knownLanguages() const;

private:
    QStringList m_ownFolders;
    QString m_qtFolder;
    std::unique_ptr<QTranslator> m_texts;
    std::unique_ptr<QTranslator> m_qtTexts;
    QString m_notice;
};
