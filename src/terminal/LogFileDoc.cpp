#include "terminal/LogFileDoc.h"

QM_IMPLEMENT_CLASS(CLogFileDoc, CBasicTextDocument, true, 0)
