#include "comm/IdentificationResponder.h"

QM_IMPLEMENT_CLASS(CIdentificationResponder, rtti::Object, true, 0)
