#pragma once
// A dockable, sizable control bar of a main window. It keeps one size per
// docking state: floating, docked at the top or bottom (horizontal), docked
// at the left or right (vertical). Moving it into a state gives it the size
// it last had there. Its object name is stable, so the main window's saved
// state finds it again.

#include <QDockWidget>
#include <QSize>
#include <map>

class QMainWindow;

namespace ui {

class CDockingBar : public QDockWidget {
    Q_OBJECT
public:
    enum class DockState { None, Floating, Horizontal, Vertical };

    CDockingBar(const QString& title, const QString& objectName, QMainWindow* mainWindow);

    QMainWindow* GetMainWindow() const { return m_mainWindow; }
    DockState GetDockState() const;
    // The present size in the present state, else the size the bar last had
    // in that state (invalid when it never was there).
    QSize GetStateSize(DockState state) const;
    // Remembers the size for the state; applied at once in the present state.
    // Docked bars take the size across their side (the height when horizontal).
    void SetStateSize(DockState state, QSize size);
    // Docks the bar on a side of the main window with a size across that side.
    void DockAt(Qt::DockWidgetArea area, int extent);

    // The main window's central area together with its docked bars: the room
    // that limits what docked bars may take.
    QSize GetClientAreaSize() const;
    // What the bar adds around its content widget, in each dimension.
    QSize GetFrameExtra() const;

protected:
    // After the bar moved into another state and took its size there.
    virtual void OnDockStateChanged(DockState) {}
    void resizeEvent(QResizeEvent* event) override;

private:
    void Apply(DockState state, QSize size);
    void StateChanged();

    QMainWindow* m_mainWindow;
    DockState m_state = DockState::None;
    std::map<DockState, QSize> m_sizes;
};

}  // namespace ui
