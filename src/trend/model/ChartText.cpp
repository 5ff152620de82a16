/*
 * Builds the strings of the chart window and the text export as free functions that keep no state
 * between calls. The axis functions share LabelStep: FormatAxisLabel uses it to work out where the
 * preceding label stood, LabelSkip to work out how many labels the span holds. Fixed words come
 * from the string table, and dates and times go through CDateTimeFormat. ExportText first measures
 * the visible rows of the curves, then prints them line by line.
 */
#include "trend/model/ChartText.h"

#include <algorithm>

#include "platform/strings/StringTable.h"
#include "trend/model/Curve.h"
#include "trend/model/DateTimeFormat.h"

namespace charttext {

namespace {

constexpr int kTimeText = 33546;
constexpr int kDateText = 33547;
constexpr int kQualityText = 33548;

// Compares year and day of the year as Format prints them, so days change at local midnight, not
// at midnight UTC.
bool sameDay(int64_t a, int64_t b) {
    return CDateTimeFormat::Format(a, "%Y-%j") == CDateTimeFormat::Format(b, "%Y-%j");
}

bool between(int angle, int low, int high) { return angle > low && angle < high; }

}  // namespace

// Whole-number division: a span of 100 gives 16, while spans of 1 to 5 give 0, so a caller that
// divides by the step has to raise it first, as LabelSkip does.
int64_t LabelStep(int64_t span) { return span < 1 ? 6 : span / 6; }

AxisLabel FormatAxisLabel(int64_t t, TimeWindow window, const CDateTimeFormat& format) {
    AxisLabel label;
    label.date = CDateTimeFormat::Format(t, format.GetDatePicture());
    label.time = CDateTimeFormat::Format(t, CDateTimeFormat::GetTimePicture());
    if (window.Span() > kDatesOnlyAbove) {
        label.text = label.date;
        return label;
    }
    // With a window starting at 1000 and a span of 600 the step is 100: the label at 1000 has its
    // predecessor at 900, before the window, and so carries the date; the one at 1100 needs it
    // only after a change of day.
    const int64_t previous = t - LabelStep(window.Span());
    label.text = previous < window.start || !sameDay(previous, t) ? label.date + "  " + label.time : label.time;
    return label;
}

int LabelSkip(int64_t widest, int64_t span, int64_t width, bool threeD, int secondAngle) {
    const int64_t step = std::max<int64_t>(1, LabelStep(span));
    const int64_t count = span / step + 1;
    // Widest 60, span 600 and width 400 give step 100 and 7 labels, 420 / 400 + 1 = 2, so every
    // second label. The + 1 also thins out labels that would fit exactly edge to edge.
    int64_t skip = widest * count / std::max<int64_t>(1, width) + 1;
    skip = std::max<int64_t>(skip, 1);
    // Both ranges exclude their ends: at 60 or 120 degrees the computed skip stands.
    if (threeD && (between(secondAngle, 60, 120) || between(secondAngle, 240, 300)))
        skip = std::max<int64_t>(skip, 2);
    // The cap also keeps the narrowing to int in range.
    return int(std::min<int64_t>(skip, kLabelCount));
}

std::string PointInfoText(int64_t time, const CCurve& curve, const std::string& valueText,
                          const CDateTimeFormat& format) {
    return curve.GetDescription() + "\n" + strings::get(kTimeText) + ": " +
           CDateTimeFormat::Format(time, CDateTimeFormat::GetTimePicture()) + " " + strings::get(kDateText) + ": " +
           CDateTimeFormat::Format(time, format.GetDatePicture()) + "\n" + valueText + " " + curve.GetUnit();
}

std::string CurveLabelText(const CCurve& curve) {
    return curve.GetAxis() == CCurve::RightAxis ? curve.GetDescription() + " >" : "< " + curve.GetDescription();
}

std::string ExportText(const std::vector<const CCurve*>& curves, TimeWindow window, const CDateTimeFormat& format) {
    struct Span {
        bool inView;
        int first;
        int last;
    };
    // The longest curve in view sets the number of lines, so the spans of all curves must be known
    // before the first line is printed.
    std::vector<Span> spans;
    int rows = 0;
    for (const CCurve* curve : curves) {
        const chartdata::Rows r = chartdata::RowsInView(*curve, window);
        const bool inView = chartdata::HasValueInView(*curve, window);
        spans.push_back({inView, r.first, r.last});
        if (inView)
            rows = std::max(rows, r.last - r.first + 1);
    }
    const std::string crlf = "\r\n";
    std::string text;
    for (const CCurve* curve : curves)
        text += curve->GetDescription() + "\t\t\t";
    text += crlf;
    for (const CCurve* curve : curves)
        text += curve->GetName() + "\t\t\t";
    text += crlf;
    for (const CCurve* curve : curves)
        text += strings::get(kDateText) + "/" + strings::get(kTimeText) + "\t" + curve->GetUnit() + "\t" +
                strings::get(kQualityText) + "\t";
    text += crlf;
    for (int r = 0; r < rows; ++r) {
        for (size_t c = 0; c < curves.size(); ++c) {
            const Span& span = spans[c];
            if (!span.inView || span.first + r > span.last) {
                text += "\t\t\t";
                continue;
            }
            // A fresh value per cell, because GetValue sets just status and time for an index
            // outside the curve.
            CValue v;
            curves[c]->GetValue(span.first + r, v);
            text += v.GetTimeText(format.GetDatePicture(), CDateTimeFormat::GetTimePicture()) + "\t" +
                    v.GetValueText(curves[c]->GetDecimals()) + "\t" + v.GetStatusText() + "\t";
        }
        text += crlf;
    }
    return text;
}

}  // namespace charttext
