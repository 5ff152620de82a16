#include "comm/PartnerIdentifier.h"

QM_IMPLEMENT_CLASS(CPartnerIdentifier, CCooperativeClient, true, 0)
