#pragma once
// The MDI main frame: a QMainWindow around a QMdiArea with one QAction per
// command id, shared by menus and toolbars. Commands travel, while the focus
// route is active (the terminal has the focus), focus route -> main frame ->
// application; otherwise active child frame (active view, its document, the
// frame) -> main frame -> application. Menus run the update rules of their
// items before they show; toolbars get a coalesced update pass after input.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/Command.h"
#include "platform/ui/Menu.h"

class QMdiSubWindow;
class QMenu;

namespace ui {

class CMDIChildWnd;

class CMDIFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT
    QM_DECLARE_CLASS(CMDIFrameWnd)
public:
    explicit CMDIFrameWnd(QWidget* parent = nullptr);
    ~CMDIFrameWnd() override;

    QMdiArea* mdiArea() const { return m_mdiArea; }
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd* frame);
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    // Control ids of document windows: 0xFF00, 0xFF01, ... in creation order.
    int NextChildControlId() { return 0xFF00 + m_childCount++; }
    // A new document window gets three quarters of the document area, or the
    // size its frame needs to show its contents whole (as far as the area
    // allows), and stands one title bar lower and further right than the one
    // placed before it, back at the top left when it would not fit in the
    // visible area.
    void PlaceNewChild(CMDIChildWnd* frame);
    // Window > Cascade: the windows that are not minimized, in their stacking
    // order, each one title bar lower and further right than the one below
    // it, all of the one size that keeps the last of a run inside the visible
    // area; a run that would leave less than half of the area starts again at
    // the top left.
    void CascadeChildren();
    // Window > Tile: the windows that are not minimized, in creation order,
    // in a grid of rows that fills the visible area (the last row shared by
    // the windows left over), however small that makes them.
    void TileChildren();
    // Window > Arrange Icons: the minimized windows in creation order along
    // the bottom of the visible area from the left, row above row.
    void ArrangeIcons();

    // The one action of a command id (made on first use, with the status
    // prompt of the string of the same number).
    QAction* commandAction(int id);
    // The menu while no document window is active (the active window's
    // template brings its own when it has one).
    void SetDefaultMenu(MenuSpec menu);
    // Runs the update rules of a menu's items and fills its recent-file list
    // and its list of document windows.
    void UpdateMenuItems(QMenu* menu);
    // The update rule of one action through the routing chain.
    void UpdateCommandUI(QAction* action);

    // A first stop that takes every command while isActive() answers true.
    void SetFocusRoute(CCmdTarget* target, std::function<bool()> isActive);
    bool OnCmdMsg(int id, CmdPhase phase, CCmdUI* update) override;
    // Executes a command as a menu choice does: only when its rule enables it.
    bool RunCommand(int id);

    // Asks for the update pass of toolbars (and status panes) soon: at most
    // every 250 ms, and at least every 500 ms anyway.
    void ScheduleIdleUpdate();

    bool IsOverwriteMode() const { return m_overwrite; }
    void SetOverwriteMode(bool on) { m_overwrite = on; }

    // The caret's line and column of the active text view, -1 for none; the
    // main frame shows them in its status bar.
    virtual void SetCaretPositionText(int32_t line, int32_t column);
    // The caption: the program's title and the active document's.
    virtual void OnUpdateFrameTitle();

protected:
    // The close box: true lets the window close. The base saves (asking) and
    // closes all documents.
    virtual bool OnClose();
    // The periodic pass; the base updates the toolbar actions.
    virtual void OnIdleUpdate();

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MenuEntry {
        QAction* action;
        QString text;
    };
    // Items a menu makes anew each time it shows, before an invisible marker.
    struct GeneratedItems {
        QAction* marker = nullptr;
        std::vector<QAction*> actions;
    };
    struct BuiltPopup {
        std::vector<MenuEntry> entries;
        GeneratedItems recentFiles;
        GeneratedItems windowList;
    };

    // How far one document window stands below and beside the one before.
    static int TitleBarStep(const QMdiSubWindow* window);
    // The shown windows, minimized or not, in that order; maximized ones
    // among those not minimized become normal.
    std::vector<QMdiSubWindow*> ArrangedChildren(QMdiArea::WindowOrder order, bool minimized) const;
    QMenu* BuildPopup(const MenuItem& item, QWidget* parent);
    // A menu's own item of a command.
    QAction* MenuAction(QMenu* menu, int id, const QString& text);
    static QAction* PlaceMarker(QMenu* menu);
    QString WithShortcutText(const QString& text, int id);
    void ShowMenu(const MenuSpec& spec);
    void OnChildActivated();
    static void ReplaceGeneratedItems(QMenu* menu, GeneratedItems& items, std::vector<QAction*> actions);
    void FillRecentFiles(QMenu* menu, GeneratedItems& items);
    // The document windows in creation order, numbered, the active one checked.
    void FillWindowList(QMenu* menu, GeneratedItems& items);
    void RunIdleUpdate();

    QMdiArea* m_mdiArea;
    int m_childCount = 0;
    QPoint m_nextChildPlace;
    bool m_overwrite = false;
    std::map<int, QAction*> m_actions;
    MenuSpec m_defaultMenu;
    std::map<const MenuSpec*, std::vector<QMenu*>> m_builtMenus;
    std::map<QMenu*, BuiltPopup> m_popups;
    const MenuSpec* m_shownMenu = nullptr;
    CCmdTarget* m_focusRoute = nullptr;
    std::function<bool()> m_focusRouteActive;
    QTimer m_idleTimer;
    QTimer m_soonTimer;
    QElapsedTimer m_sinceIdleUpdate;
};

}  // namespace ui
