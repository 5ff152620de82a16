/*
 * Builds the document window out of two nested splitters and moves focus and commands between its
 * three panes. OnCreateClient creates the views, fixes their order and sizes and then installs the
 * shortcuts. Until it has run, the splitter pointers are null, which the methods that read the
 * error pane's height check for. A shortcut is passed to the main frame as a command id, and the
 * pane commands are answered by this frame before the base class routes them.
 */
#include "editor/EditorFrame.h"

#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

#include "editor/CommandIds.h"
#include "editor/ContentView.h"
#include "editor/EditorView.h"
#include "editor/ErrorView.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"

QM_IMPLEMENT_CLASS(CEditorFrame, CFWChildFrame, true, 0)

namespace {

constexpr int kTreeWidth = 200;
constexpr int kRightWidth = 500;
constexpr int kRightMinimumWidth = 200;
constexpr int kEditorHeight = 250;
constexpr int kErrorHeight = 50;

}  // namespace

CEditorFrame::CEditorFrame() {
    MapCommand(ui::cmd::NextPane, [this] { ActivatePane(1); });
    MapCommand(ui::cmd::PreviousPane, [this] { ActivatePane(-1); });
}

bool CEditorFrame::OnCreateClient(const ui::CCreateContext& context) {
    if (!context.docTemplate)
        return false;
    m_outer = new QSplitter(Qt::Horizontal, this);
    m_inner = new QSplitter(Qt::Vertical, m_outer);
    m_outer->setChildrenCollapsible(true);
    m_inner->setChildrenCollapsible(true);

    m_contentView = dynamic_cast<CContentView*>(CreateView(context, QM_RUNTIME_CLASS(CContentView), m_outer));
    m_editorView = dynamic_cast<CEditorView*>(CreateView(context, context.docTemplate->GetViewClass(), m_inner));
    m_errorView = dynamic_cast<CErrorView*>(CreateView(context, QM_RUNTIME_CLASS(CErrorView), m_inner));
    if (!m_contentView || !m_editorView || !m_errorView)
        return false;

    // addWidget moves a widget that is already in the splitter, so these two calls make the tree
    // index 0 and the right side index 1, although m_inner was created first. The stretch factors,
    // setCollapsible and setSizes below go by these indexes.
    m_outer->addWidget(m_contentView);
    m_outer->addWidget(m_inner);
    m_outer->setStretchFactor(0, 0);
    m_outer->setStretchFactor(1, 1);
    m_inner->setMinimumWidth(kRightMinimumWidth);
    m_outer->setCollapsible(1, false);
    m_outer->setSizes({kTreeWidth, kRightWidth});

    m_inner->addWidget(m_editorView);
    m_inner->addWidget(m_errorView);
    m_inner->setStretchFactor(0, 1);
    m_inner->setStretchFactor(1, 0);
    m_editorView->setMinimumHeight(kEditorMinimumHeight);
    // The error list stays collapsible, and dragging it shut gives the height 0 that the error
    // view looks for.
    m_inner->setCollapsible(0, false);
    m_inner->setSizes({kEditorHeight, kErrorHeight});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outer);
    InstallShortcuts();
    // The editor takes the keyboard when the window opens, the tree comes after the error list.
    setFocusProxy(m_editorView);
    QWidget::setTabOrder(m_editorView, m_errorView);
    QWidget::setTabOrder(m_errorView, m_contentView);
    SetActiveView(m_editorView);
    return true;
}

void CEditorFrame::InstallShortcuts() {
    const std::pair<int, QKeySequence> keys[] = {
        {editor::cmd::DownloadLine, QKeySequence(Qt::Key_F11)},
        {editor::cmd::DownloadBlock, QKeySequence(Qt::Key_F12)},
        {editor::cmd::DownloadBlock, QKeySequence(Qt::CTRL | Qt::Key_F12)},
        {ui::cmd::NextPane, QKeySequence(Qt::Key_F6)},
        {ui::cmd::PreviousPane, QKeySequence(Qt::SHIFT | Qt::Key_F6)},
    };
    for (const auto& [id, key] : keys) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        // Limits the key to focus inside this frame, so several open document windows can use the
        // same keys without ambiguity.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, id = id] {
            if (ui::CMDIFrameWnd* mainFrame = GetMDIFrame())
                mainFrame->RunCommand(id);
        });
        addAction(action);
    }
}

int CEditorFrame::GetErrorPaneHeight() const {
    const QList<int> sizes = m_inner ? m_inner->sizes() : QList<int>();
    return sizes.size() == 2 ? sizes[1] : 0;
}

void CEditorFrame::OnErrorViewMessage(int wParam) {
    if (wParam != 0 || !m_inner)
        return;
    const QList<int> sizes = m_inner->sizes();
    // With sizes 250 and 0 the editor keeps 150 and the error pane gets 100. With 149 the editor
    // would be left with 49, below its minimum of 50, so nothing changes.
    if (sizes.size() != 2 || sizes[0] - kErrorPaneOpening < kEditorMinimumHeight)
        return;
    m_inner->setSizes({sizes[0] - kErrorPaneOpening, sizes[1] + kErrorPaneOpening});
}

void CEditorFrame::ActivatePane(int step) {
    ui::CView* const panes[] = {m_contentView, m_editorView, m_errorView};
    int next = 0;
    // Adding 3 keeps the sum from going negative: from the tree, step -1 gives (0 - 1 + 3) % 3 =
    // 2, the error list. With no active pane, next stays 0, the tree.
    for (int i = 0; i < 3; ++i)
        if (GetActiveView() && panes[i] == GetActiveView())
            next = (i + step + 3) % 3;
    if (!panes[next])
        return;
    SetActiveView(panes[next]);
    panes[next]->widget()->setFocus(Qt::TabFocusReason);
}

bool CEditorFrame::OnCmdMsg(int id, ui::CmdPhase phase, ui::CCmdUI* update) {
    if ((id == ui::cmd::NextPane || id == ui::cmd::PreviousPane) && HandleOwn(id, phase, update))
        return true;
    return CFWChildFrame::OnCmdMsg(id, phase, update);
}
