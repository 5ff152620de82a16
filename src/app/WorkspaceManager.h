#pragma once
// Saved workspaces: where the main window was and which documents its
// document windows showed, one registry key per workspace below the base
// key, each window one 568-byte value ("MainFrame", then "Window 1", ...).
// Document windows join the list while they live; saving records them in
// list order and never saves a document.

#include <QObject>
#include <QRect>
#include <map>
#include <string>
#include <vector>

#include "app/WorkspaceRecord.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/Command.h"

namespace ui {
class CMDIChildWnd;
}

class CWorkspaceManager : public QObject, public ui::CCmdTarget {
    Q_OBJECT
    QM_DECLARE_CLASS(CWorkspaceManager)
public:
    // Control ids of document windows start here.
    static constexpr int kFirstDocumentWindowId = 0xFF00;

    // The store is not owned; it must outlive the manager.
    explicit CWorkspaceManager(registry::Store& store);

    // The base key text below the current user's root, ending with a backslash.
    void Init(std::string registryKey) { m_registryKey = std::move(registryKey); }

    void AddWindow(ui::CMDIChildWnd* window);
    void RemoveWindow(ui::CMDIChildWnd* window);

    // Closes the document windows (asking to save as closing does), then
    // places the main window and reopens the recorded document windows.
    virtual bool OpenWorkspace(const std::string& name);
    // Replaces every value of the workspace's key.
    virtual bool SaveWorkspace(const std::string& name);
    // The template whose filter name matches opens the file (a new document
    // for an empty path) and its first frame gets the placement.
    virtual bool OpenDocumentWindow(const std::string& path, const std::string& filterName,
                                    const WindowPlacement& placement);
    // A top-level window in screen coordinates, kept inside the available
    // area of its screen; a document window in those of the document area,
    // kept inside its visible part.
    virtual bool RestoreWindowPlacement(QWidget* window, const WindowPlacement& placement);

    // A top-level window's own geometry without its frame (what restoring it
    // sets again, so it comes back exactly where it was); a document window's
    // in the document area.
    WindowPlacement GetWindowPlacement(QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string KeyOf(const std::string& name) const { return m_registryKey + name; }
    void CloseDocumentWindows();

    registry::Store& m_store;
    std::string m_registryKey;
    std::vector<ui::CMDIChildWnd*> m_windows;
    // Document windows have no normal geometry of their own once maximized
    // or minimized: the last one they had is kept here.
    std::map<QObject*, QRect> m_normalGeometry;
};
