#pragma once
// A Trend/Watch document shown as a list: one row per curve with its
// description, system name, last value, unit, status, time and interval.
// It stands in until the plot view exists, on its own or inside the view that
// plots the curves above it (its host, whose document it shows). The selected
// row is the curve that Remove Curve, Curve Properties and Discard Curve Data
// act on; a double click or Enter opens the curve's properties.

#include <QTreeWidget>

#include "platform/ui/View.h"
#include "trend/model/DateTimeFormat.h"

class CCurve;
class CTrendWatchDoc;

class CCurveListView : public QTreeWidget, public ui::CView {
    Q_OBJECT
    QM_DECLARE_CLASS(CCurveListView)
public:
    enum Column { DescriptionColumn, NameColumn, ValueColumn, UnitColumn, StatusColumn, TimeColumn, IntervalColumn };

    CCurveListView();

    QWidget* widget() override { return this; }
    // The view whose document the list shows, when it is not attached itself.
    void SetHost(ui::CView* host) { m_host = host; }
    CTrendWatchDoc* GetTrendWatchDoc() const;
    // The curve of the selected row, or none.
    CCurve* GetSelectedCurve() const;

    void OnInitialUpdate() override;
    void OnUpdate(ui::CView* sender, int hint, rtti::Object* object) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RegisterCommands();
    void Rebuild();
    QTreeWidgetItem* ItemOf(const CCurve* curve) const;
    void AddRow(CCurve* curve);
    void FillRow(QTreeWidgetItem* item, const CCurve& curve) const;
    void OnRemoveCurve();

    CDateTimeFormat m_format;
    ui::CView* m_host = nullptr;
};
