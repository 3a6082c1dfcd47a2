/*
 * Keeps every recorded line in order and announces each one as it arrives.
 */
#include "app/modules/ModuleJournal.h"

ModuleJournal::ModuleJournal(QObject* parent)
    : QObject(parent)
{ }

ModuleJournal::~ModuleJournal() = default;

void ModuleJournal::record(QString const& line)
{
    m_lines.append(line);
    emit recorded(line);
}
