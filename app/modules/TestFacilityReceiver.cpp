/*
 * Writes one fixed journal line when the test facility module reports that its test mode has gone
 * off.
 */
#include "app/modules/TestFacilityReceiver.h"

#include "app/modules/ModuleJournal.h"

TestFacilityReceiver::TestFacilityReceiver(ModuleJournal* journal)
    : m_journal(journal)
{ }

TestFacilityReceiver::~TestFacilityReceiver() = default;

void TestFacilityReceiver::testFacilityModeOff()
{
    m_journal->record(QStringLiteral("test facility mode off"));
}
