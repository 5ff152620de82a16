#pragma once
// The view of a Trend/Watch profile: the plot of its curves, kept in step
// with the document's hints, with the commands on the curve selected in the
// legend (remove, properties, discard its data), pause, the visible time
// span, copy to the clipboard as text and picture, and saving the chart
// settings to "Chart.cfg" in the program directory. Enter opens the selected
// curve's properties, Page Up, Page Down, Home and End page through the
// data, the arrow keys move the legend's selection.

#include <cstdint>

#include "trend/PlotView.h"

class CTrendWatchDoc;

class CTrendWatchView : public CPlotView {
    Q_OBJECT
    QM_DECLARE_CLASS(CTrendWatchView)
public:
    static constexpr uint32_t kHelpContext = 0x507CB;

    CTrendWatchView();

    CTrendWatchDoc* GetTrendWatchDoc() const;

    void OnInitialUpdate() override;
    void OnUpdate(ui::CView* sender, int hint, rtti::Object* object) override;
    // The profile's chart settings always in the newest layout.
    void LoadSettings(CSettingsArchive& archive, double version) override;

    // 0 to the start of the data, 1 to its end, 2 one width earlier, 3 one
    // width later; false for any other code.
    bool ScrollTimeAxis(int where);
    // The text export and a picture of the chart window.
    void CopyToClipboard();
    void TogglePause();
    // The dialog; then the window widened or narrowed around its middle.
    void SetVisibleTimeSpan();

protected:
    int64_t Now() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RegisterCommands();
    void ApplyDefaultFont();
    void AssignAxesAndRefresh();
    void OnRemoveCurve();
    bool HasSelectedCurve() const;
};
