#pragma once
// A view shows its document in a widget of a child frame. CView is a mix-in:
// the widget class comes first in a view's bases, so the view can be any Qt
// widget. Commands reach the view first, then its document.

#include "platform/ui/Command.h"

class QWidget;

namespace ui {

class CDocument;
class CMDIChildWnd;

class CView : public CCmdTarget {
    QM_DECLARE_CLASS(CView)
public:
    CView() = default;
    ~CView() override;

    virtual QWidget* widget() = 0;

    CDocument* GetDocument() const { return m_document; }
    CMDIChildWnd* GetParentFrame();

    // Runs when the frame is first shown and may run again (workspace restore).
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, int hint, rtti::Object* object);
    // The Insert key of the main frame; views without overwrite mode ignore it.
    virtual void ToggleOverwriteMode() {}

    bool OnCmdMsg(int id, CmdPhase phase, CCmdUI* update) override;

private:
    friend class CDocument;
    CDocument* m_document = nullptr;
};

}  // namespace ui
