// --press, --type and --vlf-unom: the actions that work a node dialog's
// buttons and fields as a person does.
#include "app/cli/DialogActions.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QTextStream>

#include "app/HostEnvironment.h"
#include "app/cli/RunSteps.h"
#include "app/modules/DialogDriver.h"
#include "host/DialogWindow.h"
#include "host/HWConfiguration.h"
#include "host/NumberEdit.h"
#include "host/StateMachine.h"

namespace {

// The state machine's states around a set point: ready for HV, and back.
constexpr NVT_FU_STATE kPreparedState = 3;
constexpr NVT_FU_STATE kIdleState = 2;

} // namespace

QString const DialogActions::vlfMenu = QStringLiteral("VLF");

DialogActions::DialogActions(RunSteps& steps)
    : m_steps(steps)
{ }

bool DialogActions::vlfSetPoint(QString const& switchLabel)
{
    // The set point reaches the DC source, the bus does not see it: the check
    // of the log comes before anything is sent.
    if (!m_steps.checkAuditTrail() || !m_steps.refreshValues() || !m_steps.switchCalibrationOn())
        return false;
    // What the DC module needs before it takes a set point: its range up to
    // the adapter's level, HV ready and the instrument prepared.
    StateMachine& stateMachine = m_steps.host().stateMachine();
    stateMachine.setVoltage(static_cast<unsigned short>(HWConfiguration::pruefzusatzHvLevel()));
    stateMachine.setHvReady(true);
    stateMachine.setState(kPreparedState);

    bool ok = false;
    QPointer<DialogWindow> dialog = m_steps.openFromMenu(vlfMenu);
    if (dialog) {
        NumberEdit* toggle = nullptr;
        for (NumberEdit* edit : dialog->findChildren<NumberEdit*>()) {
            if (edit->isSwitch() && edit->labelText() == switchLabel)
                toggle = edit;
        }
        if (toggle != nullptr)
            toggle->enterNumber(1);
        if (toggle == nullptr || toggle->getNumber() != 1) {
            m_steps.fail(tr("the VLF dialog has no switch \"%1\" to turn on").arg(switchLabel));
        } else {
            DialogDriver::settle(0);
            int const setPointsBefore
                = m_steps.host().journal().lines().filter(QStringLiteral("dc-callback: set")).size();
            QAbstractButton* uNom = dialog->rejectButton();
            if (uNom == nullptr) {
                m_steps.fail(tr("the VLF dialog shows no U-nom button"));
            } else if (!uNom->isEnabled()) {
                m_steps.fail(tr("the U-nom button is disabled: \"%1\"").arg(uNom->text()));
            } else {
                m_steps.out() << tr("U-nom button: %1").arg(uNom->text()) << '\n';
                DialogDriver::press(uNom);
                // Above the present nominal voltage the module asks first.
                DialogDriver driver(m_steps.mainWindow());
                if (DialogWindow* warning = driver.findShown(QCoreApplication::translate("Dialog", "Warning"))) {
                    m_steps.out() << warning->title() << ": " << warning->message() << '\n';
                    DialogDriver::press(warning->acceptButton());
                }
                int const setPoints
                    = m_steps.host().journal().lines().filter(QStringLiteral("dc-callback: set")).size();
                ok = setPoints > setPointsBefore || m_steps.fail(tr("the DC callback was given no set point"));
            }
        }
        DialogDriver::dismiss(dialog);
    }
    stateMachine.setHvReady(false);
    stateMachine.setState(kIdleState);
    stateMachine.setVoltage(0);
    return ok;
}

bool DialogActions::pressButton(QString const& menuAndButton)
{
    QString const title = menuAndButton.section(QLatin1Char('/'), 0, 0);
    QString const text = menuAndButton.section(QLatin1Char('/'), 1);
    // A press may start a measurement, which no write to a node would show.
    if (!m_steps.checkAuditTrail() || !m_steps.refreshValues() || !m_steps.switchCalibrationOn())
        return false;
    QPointer<DialogWindow> dialog = m_steps.openFromMenu(title);
    if (!dialog)
        return false;
    QAbstractButton* button = nullptr;
    for (QAbstractButton* candidate : {dialog->acceptButton(), dialog->rejectButton()}) {
        // Named as in English; shown as given (untranslated) or translated.
        if (candidate != nullptr
            && (candidate->text() == text || candidate->text() == RunSteps::shownText("Dialog", text)
                || candidate->text() == RunSteps::shownText("Menu", text)))
            button = candidate;
    }
    bool const pressed = DialogDriver::press(button);
    m_steps.host().lon().waitUntilIdle(StickLoad::AnswerTimeoutMs);
    DialogDriver::dismiss(dialog);
    if (!pressed)
        return m_steps.fail(tr("the \"%1\" dialog has no button \"%2\" to press").arg(title, text));
    m_steps.out() << tr("pressed %1/%2").arg(title, text) << '\n';
    return true;
}

bool DialogActions::typeNumber(QString const& typing)
{
    QString const title = typing.section(QLatin1Char('/'), 0, 0);
    QString const rest = typing.section(QLatin1Char('/'), 1);
    QString const field = rest.section(QLatin1Char('='), 0, 0);
    // The text goes to the field as typed: the field reads it with its own
    // decimals, and refuses there what it cannot show exactly.
    QString const text = rest.section(QLatin1Char('='), 1).trimmed();
    if (text.isEmpty())
        return m_steps.fail(tr("--type %1: nothing to type").arg(typing));
    if (!m_steps.checkAuditTrail() || !m_steps.refreshValues() || !m_steps.switchCalibrationOn())
        return false;
    QPointer<DialogWindow> dialog = m_steps.openFromMenu(title);
    if (!dialog)
        return false;
    NumberEdit* edit = nullptr;
    for (NumberEdit* candidate : dialog->findChildren<NumberEdit*>()) {
        if (candidate->labelText() == field)
            edit = candidate;
    }
    bool ok = false;
    m_steps.host().lon().clearRecords();
    if (edit == nullptr || !edit->isEnabled()) {
        m_steps.fail(tr("the \"%1\" dialog has no field \"%2\" a person can type into").arg(title, field));
    } else if (!edit->enterText(text)) {
        // What a person sees: the field flagged with the reason and its range, its value kept.
        m_steps.fail(tr("the field \"%1\" refused %2 (%3); it still shows %4")
                         .arg(field, text, edit->refusal(), edit->shownText()));
    } else {
        qint64 const typed = edit->getNumber();
        // The node writes a moment after the last change.
        DialogDriver::settle(StickLoad::WriteSettleMs);
        m_steps.host().lon().waitUntilIdle(StickLoad::AnswerTimeoutMs);
        if (edit->getNumber() != typed)
            m_steps.fail(tr("the node did not take %1 for \"%2\": the field shows %3 again")
                             .arg(text, field, edit->shownText()));
        else if (edit->isUnconfirmed())
            m_steps.fail(tr("the node has not confirmed %1 for \"%2\"").arg(text, field));
        else
            ok = m_steps.checkWrites();
        if (ok)
            m_steps.out() << tr("typed %1 = %2").arg(field, edit->shownText()) << '\n';
    }
    DialogDriver::dismiss(dialog);
    return ok;
}
