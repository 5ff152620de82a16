#include "comm/IdentificationSettings.h"

QM_IMPLEMENT_CLASS(CIdentificationSettings, CSettings, true, 0)
