#pragma once
// Commands of the Trend/Watch window and its plot, and the update hints of
// its document.

namespace trend::cmd {

// The document's
inline constexpr int AddCurve = 33014;
inline constexpr int StartAcquisition = 32808;
inline constexpr int StopAcquisition = 32809;
inline constexpr int DiscardAllData = 32831;
// The view's, on the selected curve
inline constexpr int RemoveCurve = 33016;
inline constexpr int CurveProperties = 32822;
inline constexpr int DiscardCurveData = 32830;
// The view's
inline constexpr int Pause = 33020;
inline constexpr int SaveChartProperties = 32828;
inline constexpr int VisibleTimeSpan = 32832;
// The plot's
inline constexpr int ChartProperties = 33001;
inline constexpr int CopyData = 33002;
inline constexpr int CopyPicture = 33003;
inline constexpr int CopyBoth = 33004;
inline constexpr int ThreeD = 33006;
inline constexpr int Type40000 = 33007;
inline constexpr int Legend = 33008;
inline constexpr int Type800 = 33009;
inline constexpr int Type100000 = 33010;
inline constexpr int StepLines = 33011;
inline constexpr int Zoom = 33012;
inline constexpr int CurveLabels = 33013;
inline constexpr int HideCurve = 33015;  // on the selected curve, as the next three
inline constexpr int LeftAxis = 33017;
inline constexpr int RightAxis = 33018;

}  // namespace trend::cmd

// What changed, for the views; the hint object is the curve where one is named.
enum class TrendWatchHint : int {
    Everything = 0,
    CurveAdded = 1,
    CurveChanged = 2,
    CurveRemoving = 3,  // before it is removed
    NewValue = 4,       // also: its data removed
    AcquisitionStarted = 5,
    AcquisitionStopped = 6,
};
