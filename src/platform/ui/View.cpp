/*
 * Links a view to its document and its surrounding child frame. Commands try the view's own
 * handlers and then the document; false tells the caller that neither took it.
 */
#include "platform/ui/View.h"

#include <QWidget>

#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"

namespace ui {

QM_IMPLEMENT_CLASS(CView, CCmdTarget, false, 0)

CView::~CView() {
    // The derived part is already destroyed here, so RemoveView must not call widget() on this
    // view.
    if (m_document)
        m_document->RemoveView(this);
}

CMDIChildWnd* CView::GetParentFrame() {
    for (QWidget* w = widget() ? widget()->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(w))
            return frame;
    return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, int, rtti::Object*) {}

bool CView::OnCmdMsg(int id, CmdPhase phase, CCmdUI* update) {
    if (HandleOwn(id, phase, update))
        return true;
    return m_document && m_document->OnCmdMsg(id, phase, update);
}

}  // namespace ui
