#pragma once
// A Trend/Watch document as its curves plotted over time above the list of
// the curves and their last values. It stands in until the plot view with its
// legend exists: the chart follows the document's curves and new values, and
// the list carries the commands on the selected curve.

#include <QSplitter>
#include <cstdint>

#include "platform/ui/View.h"

class CChartWnd;
class CCurve;
class CCurveListView;
class CTrendWatchDoc;

class CCurvePlotView : public QSplitter, public ui::CView {
    Q_OBJECT
    QM_DECLARE_CLASS(CCurvePlotView)
public:
    CCurvePlotView();

    QWidget* widget() override { return this; }
    CTrendWatchDoc* GetTrendWatchDoc() const;
    CChartWnd* GetChartWnd() const { return m_chart; }
    CCurveListView* GetList() const { return m_list; }

    void OnInitialUpdate() override;
    void OnUpdate(ui::CView* sender, int hint, rtti::Object* object) override;
    bool OnCmdMsg(int id, ui::CmdPhase phase, ui::CCmdUI* update) override;

private:
    // The acquisition's time, which stamps the values the chart shows.
    int64_t Now() const;
    void AddCurve(CCurve* curve);
    // Series colours and axes from the curves, then the data again.
    void Refresh();

    CChartWnd* m_chart;
    CCurveListView* m_list;
};
