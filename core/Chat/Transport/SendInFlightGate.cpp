/*
 * Holds an id from a successful begin() until end(), so a second begin() or admit() in between is
 * turned away.
 */
#include "core/Chat/Transport/SendInFlightGate.h"

namespace quillstead {

bool SendInFlightGate::begin(const QString &id)
{
    if (m_inFlight.contains(id))
        return false;
    m_inFlight.insert(id);
    return true;
}

SendAdmission SendInFlightGate::admit(const QString &id, bool alreadySent)
{
    if (alreadySent)
        return SendAdmission::alreadySent;
    return begin(id) ? SendAdmission::proceed : SendAdmission::inFlight;
}

} // namespace quillstead
