/*
 * Finds parameters by id through an index built on demand, and runs by a linear scan. A lookup
 * rebuilds the index when the parameter count has changed, and once more when the entry it hits
 * now carries another id.
 */
#include "DeviceModel.h"

void DeviceModel::IndexParameters() const
{
    m_parameterIndex.clear();
    // emplace keeps the earlier entry, so of two parameters with one id the first wins.
    for (size_t i = 0; i < parameters.size(); ++i)
        m_parameterIndex.emplace(parameters[i].id, i);
    m_indexedCount = parameters.size();
}

SimParameter* DeviceModel::FindParameter(ULONG id)
{
    if (m_indexedCount != parameters.size())
        IndexParameters();
    auto found = m_parameterIndex.find(id);
    if (found != m_parameterIndex.end() && parameters[found->second].id != id) {
        IndexParameters();
        found = m_parameterIndex.find(id);
    }
    return found != m_parameterIndex.end() ? &parameters[found->second] : nullptr;
}

const SimParameter* DeviceModel::FindParameter(ULONG id) const
{
    return const_cast<DeviceModel*>(this)->FindParameter(id);
}

const SimRun* DeviceModel::FindRun(ULONG itemId, ULONG actionCode) const
{
    for (const SimRun& run : runs) {
        if (run.itemId == itemId && run.actionCode == actionCode)
            return &run;
    }
    return nullptr;
}
