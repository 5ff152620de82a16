#pragma once
// A document view that shows a plot: its plot window (chart and legend)
// fills the view. The view turns the chart commands of the View menu and the
// toolbar into chart changes, reads and writes the chart settings file, and
// prints the chart on one page. Views of a document with curves derive from
// it and fill the plot.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/View.h"

class CCurve;
class CPlotWnd;
class CSettingsArchive;
class QPrinter;

class CPlotView : public QWidget, public ui::CView {
    Q_OBJECT
    QM_DECLARE_CLASS(CPlotView)
public:
    static constexpr const char* kCouldNotOpen = "Could not open file";

    CPlotView();
    ~CPlotView() override;

    QWidget* widget() override { return this; }
    CPlotWnd* GetPlotWnd() const { return m_plot; }
    // The plot window exists as a window.
    bool HasPlotWindow() const { return m_created; }

    void OnInitialUpdate() override;

    // Remembers the path; reads the file when it opens, silently otherwise.
    // Bad contents show "Could not open file"; what was read before stays.
    void LoadSettingsFile(const std::string& path);
    // Writes the remembered file through a temporary one renamed over it;
    // false, after the message "Could not open file", when that fails.
    bool SaveSettingsFile();
    const std::string& GetSettingsPath() const { return m_settingsPath; }
    virtual void LoadSettings(CSettingsArchive& archive, double version);
    virtual void SaveSettings(CSettingsArchive& archive);

    // One page: the chart into the printable area less 5 % on each side,
    // painted at once, without handling events meanwhile.
    void PrintPage(QPrinter& printer);

protected:
    // The time the chart counts in, UTC seconds.
    virtual int64_t Now() const;
    CCurve* GetSelectedCurve() const;
    void MarkModified();
    void resizeEvent(QResizeEvent* event) override;

private:
    void RegisterCommands();
    // Commands that need the plot window; disabled until it exists.
    void MapPlotCommand(int id, std::function<void()> action, std::function<void(ui::CCmdUI&)> rule = {});
    // Checked while isOn answers true.
    void MapToggle(int id, std::function<void()> toggle, std::function<bool()> isOn, bool marksModified);
    void MapOnSelectedCurve(int id, void (CPlotView::*action)(CCurve*), bool (*checked)(const CCurve&));
    void ToggleHidden(CCurve* curve);
    void RemoveFromPlot(CCurve* curve);
    void PutOnLeftAxis(CCurve* curve);
    void PutOnRightAxis(CCurve* curve);

    CPlotWnd* m_plot;
    bool m_created = false;
    std::string m_settingsPath;
};
