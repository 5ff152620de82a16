#include "terminal/LogView.h"

#include "platform/help/Help.h"

QM_IMPLEMENT_CLASS(CLogView, CBasicTextViewer, true, 0)

CLogView::CLogView() { help::setContextId(this, kHelpContext); }
