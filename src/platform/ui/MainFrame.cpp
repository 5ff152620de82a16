#include "platform/ui/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Drop.h"
#include "platform/ui/Document.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"
#include "platform/ui/WinApp.h"

namespace ui {

QM_IMPLEMENT_CLASS(CMDIFrameWnd, CCmdTarget, false, 0)

namespace {

constexpr int kIdleMinimumMs = 250;
constexpr int kIdleMaximumMs = 500;

bool isInputEvent(QEvent::Type type) {
    return type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease || type == QEvent::FocusIn;
}

}  // namespace

CMDIFrameWnd::CMDIFrameWnd(QWidget* parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this)) {
    setCentralWidget(m_mdiArea);
    // Windows moved partly out of sight can be scrolled to.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { OnChildActivated(); });

    MapCommand(cmd::WindowCascade, [this] { CascadeChildren(); });
    MapCommand(cmd::WindowTileHorizontal, [this] { TileChildren(); });
    MapCommand(cmd::WindowArrange, [this] { ArrangeIcons(); });

    m_idleTimer.setInterval(kIdleMaximumMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { RunIdleUpdate(); });
    m_idleTimer.start();
    m_soonTimer.setSingleShot(true);
    connect(&m_soonTimer, &QTimer::timeout, this, [this] { RunIdleUpdate(); });
    m_sinceIdleUpdate.start();
    qApp->installEventFilter(this);
    OnUpdateFrameTitle();
}

CMDIFrameWnd::~CMDIFrameWnd() {
    qApp->removeEventFilter(this);
    CWinApp* app = CWinApp::instance();
    if (app && app->GetMainWnd() == this) {
        // No document may outlive the windows that show it.
        app->GetDocManager()->CloseAllDocuments();
        app->SetMainWnd(nullptr);
    }
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    return sub ? dynamic_cast<CMDIChildWnd*>(sub->widget()) : nullptr;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* frame) {
    if (frame && frame->subWindow())
        m_mdiArea->setActiveSubWindow(frame->subWindow());
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
    std::vector<CMDIChildWnd*> frames;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(sub->widget()))
            frames.push_back(frame);
    return frames;
}

void CMDIFrameWnd::PlaceNewChild(CMDIChildWnd* frame) {
    QMdiSubWindow* window = frame->subWindow();
    const QRect area = m_mdiArea->viewport()->rect();
    if (area.isEmpty() || !window)
        return;
    if (m_mdiArea->subWindowList().size() <= 1)
        m_nextChildPlace = area.topLeft();
    const QSize whole = frame->GetWholeContentsSize();
    QSize size = (area.size() * 3 / 4).expandedTo(window->minimumSizeHint());
    if (whole.isValid())
        size = size.expandedTo(whole.grownBy(window->contentsMargins()));
    size = size.boundedTo(area.size());
    QRect place(m_nextChildPlace, size);
    if (!area.contains(place))
        place.moveTopLeft(area.topLeft());
    window->setGeometry(place);
    m_nextChildPlace = place.topLeft() + QPoint(TitleBarStep(window), TitleBarStep(window));
}

int CMDIFrameWnd::TitleBarStep(const QMdiSubWindow* window) {
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

std::vector<QMdiSubWindow*> CMDIFrameWnd::ArrangedChildren(QMdiArea::WindowOrder order, bool minimized) const {
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(order)) {
        if (window->isHidden() || window->isMinimized() != minimized)
            continue;
        if (!minimized && window->isMaximized())
            window->showNormal();
        windows.push_back(window);
    }
    return windows;
}

void CMDIFrameWnd::CascadeChildren() {
    const std::vector<QMdiSubWindow*> windows = ArrangedChildren(QMdiArea::StackingOrder, false);
    const QRect area = m_mdiArea->viewport()->rect();
    if (windows.empty() || area.isEmpty())
        return;
    const int step = std::max(1, TitleBarStep(windows.front()));
    const int longestRun = std::min(area.width(), area.height()) / 2 / step + 1;
    const int run = std::min(int(windows.size()), longestRun);
    const QSize size = area.size() - QSize(step, step) * (run - 1);
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->setGeometry(QRect(area.topLeft() + QPoint(step, step) * (int(i) % run), size));
}

void CMDIFrameWnd::TileChildren() {
    const std::vector<QMdiSubWindow*> windows = ArrangedChildren(QMdiArea::CreationOrder, false);
    const QRect area = m_mdiArea->viewport()->rect();
    if (windows.empty() || area.isEmpty())
        return;
    const int count = int(windows.size());
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    // Edges by division of the whole, so the cells meet and end at the area's edge.
    auto edge = [](int extent, int index, int parts) { return extent * index / parts; };
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int column = i % columns;
        const int left = edge(area.width(), column, inRow);
        const int top = edge(area.height(), row, rows);
        windows[size_t(i)]->setGeometry(QRect(area.left() + left, area.top() + top,
                                              edge(area.width(), column + 1, inRow) - left,
                                              edge(area.height(), row + 1, rows) - top));
    }
}

void CMDIFrameWnd::ArrangeIcons() {
    const QRect area = m_mdiArea->viewport()->rect();
    QPoint place = area.bottomLeft() + QPoint(0, 1);
    int rowHeight = 0;
    for (QMdiSubWindow* window : ArrangedChildren(QMdiArea::CreationOrder, true)) {
        const QSize size = window->size();
        if (place.x() > area.left() && place.x() + size.width() > area.right() + 1) {
            place = QPoint(area.left(), place.y() - rowHeight);
            rowHeight = 0;
        }
        if (rowHeight == 0)
            rowHeight = size.height();
        window->move(place.x(), place.y() - size.height());
        place.rx() += size.width();
    }
}

QAction* CMDIFrameWnd::commandAction(int id) {
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto* action = new QAction(this);
    action->setData(id);
    QString prompt = text(id);
    action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
    if (prompt.contains(QLatin1Char('\n')))
        action->setToolTip(prompt.section(QLatin1Char('\n'), 1));
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    addAction(action);  // shortcuts work without a visible menu
    m_actions[id] = action;
    return action;
}

void CMDIFrameWnd::SetDefaultMenu(MenuSpec menu) {
    if (auto built = m_builtMenus.find(&m_defaultMenu); built != m_builtMenus.end()) {
        menuBar()->clear();
        for (QMenu* popup : built->second) {
            for (QMenu* submenu : popup->findChildren<QMenu*>())
                m_popups.erase(submenu);
            m_popups.erase(popup);
            delete popup;
        }
        m_builtMenus.erase(built);
    }
    m_defaultMenu = std::move(menu);
    m_shownMenu = nullptr;
    OnChildActivated();
}

QAction* CMDIFrameWnd::MenuAction(QMenu* menu, int id, const QString& text) {
    auto* action = new QAction(text, menu);
    action->setData(id);
    action->setStatusTip(commandAction(id)->statusTip());
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    return action;
}

QMenu* CMDIFrameWnd::BuildPopup(const MenuItem& item, QWidget* parent) {
    auto* menu = new QMenu(toQString(item.text), parent);
    BuiltPopup& popup = m_popups[menu];
    for (const MenuItem& child : item.children) {
        switch (child.kind) {
        case MenuItem::Kind::Command: {
            // Each menu has items of its own, so that each reports its own state
            // and place (to screen readers too); they run the command's one action.
            const QString text = toQString(child.text);
            QAction* action = MenuAction(menu, child.id, text);
            menu->addAction(action);
            popup.entries.push_back({action, text});
            if (QAction* shared = commandAction(child.id); shared->text().isEmpty())
                shared->setText(text);
            break;
        }
        case MenuItem::Kind::Separator: menu->addSeparator(); break;
        case MenuItem::Kind::Popup: menu->addMenu(BuildPopup(child, menu)); break;
        case MenuItem::Kind::RecentFiles: popup.recentFiles.marker = PlaceMarker(menu); break;
        case MenuItem::Kind::WindowList: popup.windowList.marker = PlaceMarker(menu); break;
        }
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuItems(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this] { ScheduleIdleUpdate(); });
    return menu;
}

QAction* CMDIFrameWnd::PlaceMarker(QMenu* menu) {
    QAction* marker = menu->addSeparator();
    marker->setVisible(false);
    return marker;
}

void CMDIFrameWnd::ShowMenu(const MenuSpec& spec) {
    if (m_shownMenu == &spec)
        return;
    auto built = m_builtMenus.find(&spec);
    if (built == m_builtMenus.end()) {
        std::vector<QMenu*> menus;
        for (const MenuItem& item : spec)
            if (item.kind == MenuItem::Kind::Popup)
                menus.push_back(BuildPopup(item, this));
        built = m_builtMenus.emplace(&spec, std::move(menus)).first;
    }
    menuBar()->clear();
    for (QMenu* menu : built->second)
        menuBar()->addMenu(menu);
    m_shownMenu = &spec;
}

void CMDIFrameWnd::UpdateMenuItems(QMenu* menu) {
    auto it = m_popups.find(menu);
    if (it == m_popups.end())
        return;
    for (const MenuEntry& entry : it->second.entries) {
        entry.action->setText(WithShortcutText(entry.text, entry.action->data().toInt()));
        UpdateCommandUI(entry.action);
    }
    if (it->second.recentFiles.marker)
        FillRecentFiles(menu, it->second.recentFiles);
    if (it->second.windowList.marker)
        FillWindowList(menu, it->second.windowList);
}

QString CMDIFrameWnd::WithShortcutText(const QString& text, int id) {
    // The key stays with the command's one action; the menu only names it.
    QKeySequence key = commandAction(id)->shortcut();
    if (key.isEmpty() || text.contains(QLatin1Char('\t')))
        return text;
    return text + QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
}

void CMDIFrameWnd::ReplaceGeneratedItems(QMenu* menu, GeneratedItems& items, std::vector<QAction*> actions) {
    for (QAction* action : items.actions)
        delete action;
    items.actions = std::move(actions);
    for (QAction* action : items.actions)
        menu->insertAction(items.marker, action);
}

void CMDIFrameWnd::FillRecentFiles(QMenu* menu, GeneratedItems& items) {
    CWinApp* app = CWinApp::instance();
    const std::vector<std::string> none;
    const auto& entries = app ? app->GetRecentFileList().entries() : none;
    size_t count = std::min(entries.size(), size_t(cmd::FileMruLast - cmd::FileMruFirst + 1));
    std::vector<QAction*> actions;
    for (size_t i = 0; i < count; ++i) {
        // An '&' of the path is shown, not taken as the mnemonic.
        QString path = pathToQString(entries[i]).replace(QLatin1Char('&'), QStringLiteral("&&"));
        actions.push_back(MenuAction(menu, cmd::FileMruFirst + int(i), QStringLiteral("&%1 %2").arg(i + 1).arg(path)));
    }
    if (actions.empty()) {
        QAction* action = MenuAction(menu, cmd::FileMruFirst, text(textid::RecentFileEmpty));
        action->setEnabled(false);
        actions.push_back(action);
    }
    ReplaceGeneratedItems(menu, items, std::move(actions));
}

void CMDIFrameWnd::FillWindowList(QMenu* menu, GeneratedItems& items) {
    std::vector<QAction*> actions;
    CMDIChildWnd* active = MDIGetActive();
    int number = 0;
    for (CMDIChildWnd* frame : GetChildFrames()) {
        ++number;
        QString title = frame->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("%1%2 %3").arg(number < 10 ? "&" : "").arg(number).arg(title), menu);
        action->setCheckable(true);
        action->setChecked(frame == active);
        QPointer<CMDIChildWnd> target(frame);
        connect(action, &QAction::triggered, this, [target] {
            if (target)
                target->ActivateFrame();
        });
        actions.push_back(action);
    }
    ReplaceGeneratedItems(menu, items, std::move(actions));
}

void CMDIFrameWnd::UpdateCommandUI(QAction* action) {
    CCmdUI state = UpdateCommand(action->data().toInt());
    action->setEnabled(state.enabled());
    action->setCheckable(state.check().has_value());
    if (state.check())
        action->setChecked(*state.check() != 0);
    if (state.text())
        action->setText(*state.text());
}

void CMDIFrameWnd::SetFocusRoute(CCmdTarget* target, std::function<bool()> isActive) {
    m_focusRoute = target;
    m_focusRouteActive = std::move(isActive);
}

bool CMDIFrameWnd::OnCmdMsg(int id, CmdPhase phase, CCmdUI* update) {
    if (m_focusRoute && m_focusRouteActive && m_focusRouteActive()) {
        if (m_focusRoute->OnCmdMsg(id, phase, update))
            return true;
    } else if (CMDIChildWnd* child = MDIGetActive()) {
        if (child->OnCmdMsg(id, phase, update))
            return true;
    }
    if (HandleOwn(id, phase, update))
        return true;
    CWinApp* app = CWinApp::instance();
    return app && app->OnCmdMsg(id, phase, update);
}

bool CMDIFrameWnd::RunCommand(int id) {
    if (!UpdateCommand(id).enabled())
        return false;
    return ExecuteCommand(id);
}

void CMDIFrameWnd::ScheduleIdleUpdate() {
    if (m_soonTimer.isActive())
        return;
    m_soonTimer.start(std::max<qint64>(0, kIdleMinimumMs - m_sinceIdleUpdate.elapsed()));
}

void CMDIFrameWnd::RunIdleUpdate() {
    m_soonTimer.stop();
    m_sinceIdleUpdate.restart();
    m_idleTimer.start();  // the next periodic pass counts from this one
    OnIdleUpdate();
}

void CMDIFrameWnd::OnIdleUpdate() {
    for (QToolBar* bar : findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->data().isValid())
                UpdateCommandUI(action);
}

void CMDIFrameWnd::SetCaretPositionText(int32_t, int32_t) {}

void CMDIFrameWnd::OnUpdateFrameTitle() {
    QString title = text(textid::AppTitle);
    if (CMDIChildWnd* child = MDIGetActive())
        if (CDocument* doc = child->GetActiveDocument()) {
            // A maximized document window's name in brackets, once: the MDI
            // area adds it to a caption that does not hold it yet.
            bool maximized = child->subWindow() && child->subWindow()->isMaximized();
            title += maximized ? QStringLiteral(" - [%1]").arg(doc->GetTitle())
                               : QStringLiteral(" - ") + doc->GetTitle();
        }
    setWindowTitle(title);
}

void CMDIFrameWnd::OnChildActivated() {
    CMDIChildWnd* child = MDIGetActive();
    CDocTemplate* docTemplate = child ? child->GetDocTemplate() : nullptr;
    if (docTemplate && !docTemplate->GetMenu().empty())
        ShowMenu(docTemplate->GetMenu());
    else
        ShowMenu(m_defaultMenu);
    OnUpdateFrameTitle();
    ScheduleIdleUpdate();
}

bool CMDIFrameWnd::OnClose() {
    CWinApp* app = CWinApp::instance();
    if (!app)
        return true;
    if (!app->GetDocManager()->SaveAllModified())
        return false;
    app->GetDocManager()->CloseAllDocuments();
    return true;
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event) {
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

void CMDIFrameWnd::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedLocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMDIFrameWnd::dropEvent(QDropEvent* event) {
    CWinApp* app = CWinApp::instance();
    if (!app)
        return;
    for (const QString& file : droppedLocalFiles(event->mimeData()))
        app->OpenDocumentFile(pathFromQString(file));
    event->acceptProposedAction();
}

bool CMDIFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    if (isInputEvent(event->type()))
        ScheduleIdleUpdate();
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace ui
