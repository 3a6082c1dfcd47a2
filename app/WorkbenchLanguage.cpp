/*
 * Chooses a QLocale from the code given or from the system and makes it the default locale. It
 * then installs the program's loncal translation from the first of its folders that has one, and
 * Qt's qtbase translation from the Qt folder. The translators installed are owned here and removed
 * by the destructor. knownLanguages lists only the codes found in loncal_*.qm files, for error
 * messages.
 */
#include "app/WorkbenchLanguage.h"

#include <QDir>
#include <QLocale>
#include <QTranslator>

WorkbenchLanguage::WorkbenchLanguage(QStringList ownFolders, QString qtFolder)
    : m_ownFolders(std::move(ownFolders))
    , m_qtFolder(std::move(qtFolder))
{ }

WorkbenchLanguage::~WorkbenchLanguage()
{
    // Only translators that install put in place are removed; after an English or failed install
    // the pointers are still null and are skipped.
    for (QTranslator* translator : {m_qtTexts.get(), m_texts.get()}) {
        if (translator != nullptr)
            QCoreApplication::removeTranslator(translator);
    }
}

QString WorkbenchLanguage::knownLanguages() const
{
    QStringList codes{QStringLiteral("en")};
    for (QString const& folder : m_ownFolders) {
        for (QString const& file : QDir(folder).entryList({QStringLiteral("loncal_*.qm")}, QDir::Files)) {
            // For "loncal_de.qm" (12 characters) this takes 12 − 10 = 2 characters from position
            // 7, giving "de"; the 10 is the 7 of "loncal_" plus the 3 of ".qm".
            QString const code = file.mid(7, file.size() - 10);
            if (!codes.contains(code))
                codes << code;
        }
    }
    codes.sort();
    return codes.join(QStringLiteral(", "));
}

bool WorkbenchLanguage::install(QString const& code, QString* error)
{
    // Errors here are told before any translation is in place: in English.
    bool const asked = !code.isEmpty();
    QLocale const locale = asked ? QLocale(code) : QLocale::system();
    // QLocale turns a name it cannot read into the C locale, so that is how a bad code shows here;
    // a system locale of C is not refused.
    if (asked && locale.language() == QLocale::C) {
        *error = QStringLiteral("--language: '%1' is not a language code (known: %2)").arg(code, knownLanguages());
        return false;
    }
    QLocale::setDefault(locale);
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return true;

    auto texts = std::make_unique<QTranslator>();
    bool found = false;
    for (QString const& folder : qAsConst(m_ownFolders)) {
        found = texts->load(locale, QStringLiteral("loncal"), QStringLiteral("_"), folder);
        if (found)
            break;
    }
    if (!found) {
        if (asked)
            *error = QStringLiteral("--language: no translation for '%1' (known: %2)").arg(code, knownLanguages());
        return !asked;
    }
    m_texts = std::move(texts);
    QCoreApplication::installTranslator(m_texts.get());

    // Qt's own dialogs follow where Qt has the language; without its file
    // they stay English, which is worth a word but no reason to stop.
    auto qtTexts = std::make_unique<QTranslator>();
    if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), m_qtFolder)) {
        m_qtTexts = std::move(qtTexts);
        QCoreApplication::installTranslator(m_qtTexts.get());
    } else {
        QString const file = QStringLiteral("qtbase_%1.qm").arg(locale.name().section(QLatin1Char('_'), 0, 0));
        m_notice = tr("Qt's own buttons and file dialogs stay in English: %1 is not in %2 "
                      "(Debian package qttranslations5-l10n)")
                       .arg(file, QDir::toNativeSeparators(m_qtFolder));
    }
    return true;
}
