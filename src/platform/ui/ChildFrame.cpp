#include "platform/ui/ChildFrame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/View.h"

namespace ui {

QM_IMPLEMENT_CLASS(CMDIChildWnd, CCmdTarget, true, 0)

namespace {

// The close box of a document window goes to its frame, which decides.
class FrameSubWindow : public QMdiSubWindow {
public:
    explicit FrameSubWindow(CMDIChildWnd* frame) : m_frame(frame) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        m_frame->OnClose();
    }
    // Maximized, the window's title goes into the caption.
    void changeEvent(QEvent* event) override {
        QMdiSubWindow::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange)
            m_frame->OnUpdateFrameTitle();
    }

private:
    CMDIChildWnd* m_frame;
};

}  // namespace

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() {
    // Views die with the widget tree; none may reach a document afterwards.
    for (CView* view : m_views)
        if (CDocument* doc = view->GetDocument())
            doc->RemoveView(view);
}

bool CMDIChildWnd::LoadFrame(const CCreateContext& context, CMDIFrameWnd* mainFrame) {
    m_mainFrame = mainFrame;
    m_template = context.docTemplate;
    m_controlId = mainFrame->NextChildControlId();
    m_subWindow = new FrameSubWindow(this);
    m_subWindow->setWidget(this);
    if (m_template && !m_template->GetIcon().isNull())
        m_subWindow->setWindowIcon(m_template->GetIcon());
    mainFrame->mdiArea()->addSubWindow(m_subWindow);
    if (!OnCreate(context)) {
        DestroyWindow();
        return false;
    }
    mainFrame->PlaceNewChild(this);
    return true;
}

bool CMDIChildWnd::OnCreate(const CCreateContext& context) { return OnCreateClient(context); }

bool CMDIChildWnd::OnCreateClient(const CCreateContext& context) {
    if (!context.docTemplate)
        return false;
    CView* view = CreateView(context, context.docTemplate->GetViewClass(), this);
    if (!view)
        return false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->widget());
    SetActiveView(view);
    return true;
}

CView* CMDIChildWnd::CreateView(const CCreateContext& context, const rtti::Class* viewClass, QWidget* parent) {
    rtti::Object* object = viewClass ? viewClass->create() : nullptr;
    auto* view = dynamic_cast<CView*>(object);
    if (!view || !view->widget()) {
        delete object;
        return nullptr;
    }
    view->widget()->setParent(parent);
    view->widget()->installEventFilter(this);
    m_views.push_back(view);
    if (context.document)
        context.document->AddView(view);
    return view;
}

void CMDIChildWnd::DestroyWindow() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    std::vector<CView*> views = std::move(m_views);
    m_views.clear();
    m_activeView = nullptr;
    for (CView* view : views)
        if (CDocument* doc = view->GetDocument())
            doc->RemoveView(view);
    if (m_subWindow) {
        m_mainFrame->mdiArea()->removeSubWindow(m_subWindow);
        m_subWindow->deleteLater();
    } else {
        deleteLater();
    }
    if (m_mainFrame)
        m_mainFrame->OnUpdateFrameTitle();
}

void CMDIChildWnd::SetActiveView(CView* view) { m_activeView = view; }

CDocument* CMDIChildWnd::GetActiveDocument() const {
    if (m_activeView)
        return m_activeView->GetDocument();
    return m_views.empty() ? nullptr : m_views.front()->GetDocument();
}

void CMDIChildWnd::ActivateFrame() {
    if (!m_subWindow || !m_mainFrame)
        return;
    m_subWindow->show();
    m_mainFrame->MDIActivate(this);
    // The active view takes the keyboard at once, as if the user had clicked into it.
    if (m_activeView && m_activeView->widget())
        m_activeView->widget()->setFocus(Qt::ActiveWindowFocusReason);
}

void CMDIChildWnd::OnUpdateFrameTitle() {
    CDocument* doc = GetActiveDocument();
    QString title = doc ? doc->GetTitle() : QString();
    setWindowTitle(title);
    if (m_subWindow)
        m_subWindow->setWindowTitle(title);
    if (m_mainFrame)
        m_mainFrame->OnUpdateFrameTitle();
}

bool CMDIChildWnd::OnCmdMsg(int id, CmdPhase phase, CCmdUI* update) {
    if (m_activeView && m_activeView->OnCmdMsg(id, phase, update))
        return true;
    return HandleOwn(id, phase, update);
}

bool CMDIChildWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return false;
    if (doc && doc->autoDelete() && doc->GetFrames().size() == 1)
        doc->OnCloseDocument();
    else
        DestroyWindow();
    return true;
}

void CMDIChildWnd::ToggleOverwriteMode() {
    for (CView* view : m_views)
        view->ToggleOverwriteMode();
}

bool CMDIChildWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (CView* view : m_views)
            if (view->widget() == watched)
                SetActiveView(view);
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
