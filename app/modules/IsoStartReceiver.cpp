/*
 * Counts insulation starts that arrive through the startMeasurement slot and journals each one, or
 * journals it as refused while a refusal reason is set.
 */
#include "app/modules/IsoStartReceiver.h"

#include "app/modules/ModuleJournal.h"

char const* const IsoStartReceiver::Method = "startMeasurement()";

IsoStartReceiver::IsoStartReceiver(ModuleJournal* journal, QObject* parent)
    : QObject(parent)
    , m_journal(journal)
{ }

IsoStartReceiver::~IsoStartReceiver() = default;

void IsoStartReceiver::startMeasurement()
{
    if (!m_refusal.isEmpty()) {
        m_journal->record(QStringLiteral("iso start refused: %1").arg(m_refusal));
        return;
    }
    // Counted only when taken, so starts() leaves refusals out.
    ++m_starts;
    m_journal->record(QStringLiteral("iso start"));
}
