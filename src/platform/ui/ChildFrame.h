#pragma once
// An MDI child frame: the widget inside one QMdiSubWindow of the main frame,
// holding the views of a document window. Frames are made by their template
// through run-time class information, so subclasses are default-constructible.

#include <QWidget>
#include <vector>

#include "platform/ui/Command.h"

class QMdiSubWindow;

namespace ui {

class CDocTemplate;
class CDocument;
class CMDIFrameWnd;
class CView;

struct CCreateContext {
    CDocTemplate* docTemplate = nullptr;
    CDocument* document = nullptr;
};

class CMDIChildWnd : public QWidget, public CCmdTarget {
    Q_OBJECT
    QM_DECLARE_CLASS(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Creates the frame's contents and puts it into a window of the main frame,
    // placed as the main frame places new windows, with the template's icon.
    virtual bool LoadFrame(const CCreateContext& context, CMDIFrameWnd* mainFrame);
    // Detaches the views from their documents and removes the window.
    virtual void DestroyWindow();

    CMDIFrameWnd* GetMDIFrame() const { return m_mainFrame; }
    QMdiSubWindow* subWindow() const { return m_subWindow; }
    // 0xFF00 + n for the n-th frame of the main frame (0 before loading).
    int GetDlgCtrlID() const { return m_controlId; }
    CDocTemplate* GetDocTemplate() const { return m_template; }

    CView* GetActiveView() const { return m_activeView; }
    void SetActiveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    CDocument* GetActiveDocument() const;

    // Shows and activates the window; its active view gets the focus.
    void ActivateFrame();
    // The window title from the document's title.
    virtual void OnUpdateFrameTitle();

    // The active view (and through it its document), then the frame itself.
    bool OnCmdMsg(int id, CmdPhase phase, CCmdUI* update) override;

    // A request to close the window (its close box, File > Close, a workspace
    // change): the document decides (CanCloseFrame), then the document or this
    // window closes. True when the window went.
    virtual bool OnClose();

    // Switches overwrite mode in every view of the frame (the Insert key).
    void ToggleOverwriteMode();

    // The least size of the frame's contents (inside the window's title and
    // border) that shows them whole; a new window gets at least this as far
    // as the document area allows. The base asks for nothing (invalid).
    virtual QSize GetWholeContentsSize() const { return {}; }

protected:
    // Runs once the frame exists inside its window; the base creates the client.
    virtual bool OnCreate(const CCreateContext& context);
    // The base makes one view of the template's view class filling the frame.
    virtual bool OnCreateClient(const CCreateContext& context);
    // Makes a view of the class inside parent, attached to the context's document.
    CView* CreateView(const CCreateContext& context, const rtti::Class* viewClass, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMDIFrameWnd* m_mainFrame = nullptr;
    QMdiSubWindow* m_subWindow = nullptr;
    CDocTemplate* m_template = nullptr;
    int m_controlId = 0;
    CView* m_activeView = nullptr;
    std::vector<CView*> m_views;
    bool m_destroyed = false;
};

}  // namespace ui
