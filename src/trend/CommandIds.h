#pragma once
// Commands of the Trend/Watch window and the update hints of its document.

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
