#pragma once
// A status bar of indicator panes: the message area on the left, then one
// pane per id in the order given. A pane is greyed when it is disabled. An
// owner-drawn pane paints itself through its drawer, and only while it is
// not greyed (a greyed owner-drawn pane stays empty).

#include <QLabel>
#include <QStatusBar>
#include <functional>
#include <map>
#include <vector>

namespace ui {

class CStatusPane : public QLabel {
    Q_OBJECT
public:
    using Drawer = std::function<void(QPainter& painter, const QRect& rect)>;
    CStatusPane(int id, const QString& text, QWidget* parent);

    int id() const { return m_id; }
    void setDrawer(Drawer drawer);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_id;
    Drawer m_drawer;
};

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    struct Indicator {
        int id;          // 0: the message area
        QString text;    // the pane's text, which also sets its width
    };

    explicit CStatusBar(QWidget* parent);

    // Replaces the panes; false when an id repeats.
    bool SetIndicators(const std::vector<Indicator>& indicators);
    // Pane ids in order, the message area (0) first.
    std::vector<int> GetIndicatorIds() const;
    bool HasPane(int id) const { return m_panes.count(id) != 0; }
    CStatusPane* GetPane(int id) const;

    // The message area for id 0. False when there is no pane of that id.
    bool SetPaneText(int id, const QString& text);
    QString GetPaneText(int id) const;
    bool EnablePane(int id, bool enabled);
    bool IsPaneEnabled(int id) const;
    bool SetPaneDrawer(int id, CStatusPane::Drawer drawer);

private:
    std::vector<int> m_order;
    std::map<int, CStatusPane*> m_panes;
};

}  // namespace ui
