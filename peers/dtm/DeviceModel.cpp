#include "DeviceModel.h"

void DeviceModel::IndexParameters() const
{
    // Entries are mostly appended (loaders, a local parameter made on demand): only the new tail is indexed
    // then; a shorter list or a changed entry before the tail makes the whole index again.
    const bool appended = m_indexedCount > 0 && m_indexedCount < parameters.size() &&
                          parameters[m_indexedCount - 1].id == m_lastIndexedId;
    size_t from = m_indexedCount;
    if (!appended) {
        m_parameterIndex.clear();
        from = 0;
    }
    for (size_t i = from; i < parameters.size(); ++i)
        m_parameterIndex.emplace(parameters[i].id, i);
    m_indexedCount = parameters.size();
    m_lastIndexedId = parameters.empty() ? 0 : parameters.back().id;
}

SimParameter* DeviceModel::FindParameter(ULONG id)
{
    if (m_indexedCount != parameters.size())
        IndexParameters();
    auto found = m_parameterIndex.find(id);
    if (found != m_parameterIndex.end() && parameters[found->second].id != id) {
        m_indexedCount = 0;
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
