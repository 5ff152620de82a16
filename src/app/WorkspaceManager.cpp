#include "app/WorkspaceManager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

#include "platform/codepage/AsciiCase.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Log.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

QM_IMPLEMENT_CLASS(CWorkspaceManager, ui::CCmdTarget, false, 0)

namespace {

constexpr const char* kMainFrameValue = "MainFrame";
constexpr int32_t kPlacementLength = 44;

// Keeps a rectangle inside an area, smaller when it does not fit.
QRect keptInside(QRect rect, const QRect& area) {
    if (area.isEmpty())
        return rect;
    rect.setWidth(std::min(rect.width(), area.width()));
    rect.setHeight(std::min(rect.height(), area.height()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

QMargins frameMargins(const QWidget* window) {
    QRect frame = window->frameGeometry();
    QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QRect availableArea(const QWidget* window, const QRect& rect) {
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

WindowPlacement placementOf(const QRect& normal, Qt::WindowStates state) {
    WindowPlacement p;
    p.length = kPlacementLength;
    if (state & Qt::WindowMinimized) {
        p.showCommand = WindowPlacement::ShowMinimized;
        if (state & Qt::WindowMaximized)
            p.flags = WindowPlacement::kRestoreToMaximized;
    } else if (state & Qt::WindowMaximized) {
        p.showCommand = WindowPlacement::ShowMaximized;
    }
    p.left = normal.left();
    p.top = normal.top();
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    return p;
}

Qt::WindowStates statesOf(const WindowPlacement& p) {
    switch (p.showCommand) {
    case WindowPlacement::ShowMaximized: return Qt::WindowMaximized;
    case WindowPlacement::ShowMinimized:
        return p.flags & WindowPlacement::kRestoreToMaximized ? Qt::WindowMinimized | Qt::WindowMaximized
                                                              : Qt::WindowMinimized;
    default: return Qt::WindowNoState;
    }
}

bool isNormal(const QWidget* window) { return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)); }

}  // namespace

CWorkspaceManager::CWorkspaceManager(registry::Store& store) : m_store(store) {}

void CWorkspaceManager::AddWindow(ui::CMDIChildWnd* window) {
    if (!window || std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
        return;
    m_windows.push_back(window);
    if (QMdiSubWindow* sub = window->subWindow())
        sub->installEventFilter(this);
}

void CWorkspaceManager::RemoveWindow(ui::CMDIChildWnd* window) {
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    if (QMdiSubWindow* sub = window ? window->subWindow() : nullptr) {
        sub->removeEventFilter(this);
        m_normalGeometry.erase(sub);
    }
}

bool CWorkspaceManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && isNormal(sub))
            m_normalGeometry[sub] = sub->geometry();
    return QObject::eventFilter(watched, event);
}

WindowPlacement CWorkspaceManager::GetWindowPlacement(QWidget* window) const {
    if (auto* frame = dynamic_cast<ui::CMDIChildWnd*>(window); frame && frame->subWindow()) {
        QMdiSubWindow* sub = frame->subWindow();
        auto known = m_normalGeometry.find(sub);
        return placementOf(known != m_normalGeometry.end() ? known->second : sub->geometry(), sub->windowState());
    }
    // The window's own geometry, without the frame: the frame is the window
    // manager's, and until it has framed a new window its size is unknown.
    QRect normal = isNormal(window) || !window->normalGeometry().isValid() ? window->geometry() : window->normalGeometry();
    return placementOf(normal, window->windowState());
}

bool CWorkspaceManager::RestoreWindowPlacement(QWidget* window, const WindowPlacement& placement) {
    if (!window || placement.length != kPlacementLength)
        return false;
    if (!placement.HasSaneRect()) {
        os::logWarning("app", "a window placement with an impossible rectangle is skipped");
        return false;
    }
    QRect rect(placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top);
    if (auto* frame = dynamic_cast<ui::CMDIChildWnd*>(window); frame && frame->subWindow()) {
        QMdiSubWindow* sub = frame->subWindow();
        sub->showNormal();
        if (!rect.isEmpty()) {
            // Inside the document area as it is now, which the terminal and the bars may have made smaller.
            const QWidget* area = sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
            rect = keptInside(rect, area ? area->rect() : QRect());
            sub->setGeometry(rect);
            m_normalGeometry[sub] = rect;
        }
        Qt::WindowStates state = statesOf(placement);
        if (state & Qt::WindowMinimized)
            sub->showMinimized();
        else if (state & Qt::WindowMaximized)
            sub->showMaximized();
        sub->update();
        return true;
    }
    window->setWindowState(Qt::WindowNoState);
    if (!rect.isEmpty()) {
        // The frame stays on the screen too, as far as it is known yet.
        QRect area = availableArea(window, rect).marginsRemoved(frameMargins(window));
        window->setGeometry(keptInside(rect, area));
    }
    window->setWindowState(statesOf(placement));
    window->update();
    return true;
}

bool CWorkspaceManager::SaveWorkspace(const std::string& name) {
    const std::string key = KeyOf(name);
    ini::Batch batch(m_store.path());
    m_store.deleteKey(key);
    ui::CWinApp* app = ui::CWinApp::instance();
    if (ui::CMDIFrameWnd* mainWindow = app ? app->GetMainWnd() : nullptr) {
        WorkspaceRecord record;
        record.placement = GetWindowPlacement(mainWindow);
        m_store.setBinary(key, kMainFrameValue, *record.Encode());
    }
    int written = 0;
    for (ui::CMDIChildWnd* window : m_windows) {
        ui::CDocument* doc = window->GetActiveDocument();
        if (window->GetDlgCtrlID() < kFirstDocumentWindowId || !doc)
            continue;
        WorkspaceRecord record;
        record.path = doc->GetPathName();
        if (ui::CDocTemplate* docTemplate = doc->GetDocTemplate())
            record.filterName = docTemplate->GetDocString(ui::CDocTemplate::filterName);
        record.controlId = window->GetDlgCtrlID();
        record.placement = GetWindowPlacement(window);
        auto bytes = record.Encode();
        if (!bytes) {
            os::logWarning("app", "a document path too long for the workspace record is not recorded: " + record.path);
            continue;
        }
        m_store.setBinary(key, "Window " + std::to_string(++written), *bytes);
    }
    return batch.commit();
}

void CWorkspaceManager::CloseDocumentWindows() {
    const std::vector<ui::CMDIChildWnd*> windows = m_windows;
    for (ui::CMDIChildWnd* window : windows) {
        // A window may have gone with the document of an earlier one.
        if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
            continue;
        if (window->GetDlgCtrlID() >= kFirstDocumentWindowId)
            window->OnClose();
    }
}

bool CWorkspaceManager::OpenWorkspace(const std::string& name) {
    const std::string key = KeyOf(name);
    CloseDocumentWindows();
    ui::CWinApp* app = ui::CWinApp::instance();
    for (size_t index = 0;; ++index) {
        std::optional<registry::NamedValue> value = m_store.enumValue(key, index);
        if (!value)
            break;
        const auto* bytes = value->value ? std::get_if<std::vector<uint8_t>>(&*value->value) : nullptr;
        std::optional<WorkspaceRecord> record = bytes ? WorkspaceRecord::Decode(*bytes) : std::nullopt;
        if (!record)
            continue;
        if (index == 0)
            RestoreWindowPlacement(app ? app->GetMainWnd() : nullptr, record->placement);
        else if (record->controlId >= kFirstDocumentWindowId)
            OpenDocumentWindow(record->path, record->filterName, record->placement);
    }
    return true;
}

bool CWorkspaceManager::OpenDocumentWindow(const std::string& path, const std::string& filterName,
                                           const WindowPlacement& placement) {
    ui::CWinApp* app = ui::CWinApp::instance();
    if (filterName.empty() || !app)
        return false;
    ui::CDocTemplate* found = nullptr;
    for (ui::CDocTemplate* docTemplate : app->GetDocManager()->GetTemplates())
        if (codepage::equalsNoCase(docTemplate->GetDocString(ui::CDocTemplate::filterName), filterName)) {
            found = docTemplate;
            break;
        }
    if (!found)
        return false;
    ui::CDocument* doc = found->OpenDocumentFile(path, true);
    if (!doc)
        return true;
    for (ui::CView* view : doc->GetViews())
        view->OnInitialUpdate();
    ui::CMDIChildWnd* frame = doc->GetViews().empty() ? nullptr : doc->GetViews().front()->GetParentFrame();
    return RestoreWindowPlacement(frame, placement);
}
