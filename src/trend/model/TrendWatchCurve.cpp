#include "trend/model/TrendWatchCurve.h"

#include "trend/model/SettingsArchive.h"

QM_IMPLEMENT_CLASS(CTrendWatchCurve, CCurve, true, 1)

void CTrendWatchCurve::SaveToArchive(CSettingsArchive& archive) const {
    CCurve::SaveToArchive(archive);
    archive.WriteInt(m_interval);
}

void CTrendWatchCurve::LoadFromArchive(CSettingsArchive& archive, double version) {
    CCurve::LoadFromArchive(archive, version);
    archive.ReadInt(m_interval);
}
