#include "DeviceModel.h"

SimParameter* DeviceModel::FindParameter(ULONG id)
{
    for (SimParameter& parameter : parameters) {
        if (parameter.id == id)
            return &parameter;
    }
    return nullptr;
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
