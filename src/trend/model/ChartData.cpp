/*
 * Turns the stored values of a curve into plot points for a time window. RowsInView finds the
 * index range, ScatterPointCount derives from it one point count n for all curves, and FillSeries
 * runs a SeriesFiller once per curve. The filler copies the rows, or thins them when there are
 * more than n, and then may add a point at the window's end. Points are written front to back, so
 * slots left over keep the hidden value. The remaining functions answer directly from the curve's
 * index lookup.
 */
#include "trend/model/ChartData.h"

#include <algorithm>

#include "platform/chart/core/Codes.h"
#include "trend/model/Curve.h"

namespace chartdata {

namespace {

CValue valueAt(const CCurve& curve, int index) {
    CValue v;
    curve.GetValue(index, v);
    return v;
}

double interpolate(const CValue& a, const CValue& b, int64_t t) {
    // Two values in the same second would divide by zero. Otherwise 10 at 100 and 20 at 110 give
    // 14 at 104.
    if (b.GetTime() == a.GetTime())
        return a.GetValue();
    return a.GetValue() + (b.GetValue() - a.GetValue()) * double(t - a.GetTime()) / double(b.GetTime() - a.GetTime());
}

int sign(double d) { return (d > 0) - (d < 0); }

// Writes the points of one curve.
class SeriesFiller {
public:
    SeriesFiller(const CCurve& curve, int n, TimeWindow window, bool stepLines, int64_t lastRefresh)
        : m_curve(curve), m_n(n), m_window(window), m_lastRefresh(lastRefresh), m_count(curve.GetValueCount()) {
        m_out.y.assign(size_t(std::max(n, 0)), chart::kNoValue);
        m_out.x.assign(size_t(std::max(n, 0)), chart::kNoValue);
        m_rows = RowsInView(curve, window);
        // Step points need two slots per row. If a 150-row curve makes n 150, a 60-row curve still
        // gets its 120 step points, while a 90-row one would need 180 and is copied plainly.
        m_stepPoints = stepLines && m_rows.count < kStepRowsBelow && 2 * m_rows.count <= n;
    }

    SeriesPoints Fill() {
        // The result still has n entries here, all hidden, with firstNew and last at -1.
        if (!Drawable() || m_curve.IsHidden())
            return std::move(m_out);
        int i = m_rows.first;
        if (m_n < m_rows.count)
            i = Thin(i);
        else
            i = Copy(i);
        // i is now the first row not consumed, which Extend takes as the value following the
        // window.
        Extend(i);
        return std::move(m_out);
    }

private:
    // The first value is inside the curve and either more follow it and it is
    // not later than the window's end, or it is the last and inside the window.
    bool Drawable() const {
        const int first = m_rows.first;
        if (first < 0 || first >= m_count)
            return false;
        const int64_t t = valueAt(m_curve, first).GetTime();
        if (first + 1 < m_count)
            return t <= m_window.end;
        return t >= m_window.start && t <= m_window.end;
    }

    // The value at i, a value before the window moved to its start (with the
    // value it has there when the next one is valid and no step points are made).
    CValue At(int i) const {
        CValue v = valueAt(m_curve, i);
        if (v.GetTime() >= m_window.start)
            return v;
        // 10 at 90 and 20 at 110 enter a window starting at 100 as 15. With step points the old
        // value is kept, because a step holds its height until the next value.
        if (!m_stepPoints && v.IsValid() && i + 1 < m_count) {
            const CValue next = valueAt(m_curve, i + 1);
            if (next.IsValid())
                v = CValue(v.GetTime(), interpolate(v, next, m_window.start), v.GetStatus());
        }
        v.SetTime(m_window.start);
        return v;
    }

    void Write(const CValue& v) {
        if (m_k >= m_n)
            return;
        // An invalid value uses up its slot but leaves it hidden, and firstNew and last still
        // count it.
        if (v.IsValid()) {
            m_out.y[size_t(m_k)] = v.GetValue();
            m_out.x[size_t(m_k)] = double(v.GetTime() - m_window.start);
        }
        if (v.GetTime() < m_lastRefresh)
            m_out.firstNew = m_k;
        m_out.last = m_k;
        ++m_k;
    }

    int Copy(int i) {
        for (; i <= m_rows.last && i < m_count; ++i) {
            const CValue v = At(i);
            if (v.GetTime() > m_window.end)
                break;
            // The step point has the new time and the old height: 5 at 10 and 8 at 20 become (10,
            // 5), (20, 5), (20, 8).
            if (m_stepPoints && m_k > 0)
                Write(CValue(v.GetTime(), m_previous.GetValue(), m_previous.GetStatus()));
            Write(v);
            m_previous = v;
            m_used = v;
            m_hasUsed = true;
        }
        return i;
    }

    // Buckets of equal time; each gives the last value in it where the curve
    // turns, or its first value when it never turns.
    int Thin(int i) {
        int direction = 0;  // the way the curve runs into the value at hand; flats keep it
        bool hasPrevious = false;
        CValue previous;
        for (int bucket = 1; bucket <= m_n && i <= m_rows.last && i < m_count; ++bucket) {
            // Computed from the window's start each time, so rounding does not add up. A window of
            // 1000 seconds with n = 4 ends its buckets at 250, 500, 750 and 1000, and a value
            // exactly on an end belongs to the earlier bucket.
            const double bucketEnd = double(m_window.start) + double(m_window.Span()) * bucket / m_n;
            const int firstInBucket = i;
            int turn = -1;
            CValue first, taken;
            for (; i <= m_rows.last && i < m_count; ++i) {
                const CValue v = At(i);
                if (double(v.GetTime()) > bucketEnd || v.GetTime() > m_window.end)
                    break;
                if (i == firstInBucket)
                    first = v;
                if (v.IsValid()) {
                    if (hasPrevious && sign(v.GetValue() - previous.GetValue()) != 0)
                        direction = sign(v.GetValue() - previous.GetValue());
                    // The next value may lie in a later bucket or beyond the window. In 1, 3, 3, 2
                    // the first 3 is followed by a flat and is no turn; the second keeps the
                    // upward direction, meets a fall and is taken. A later turn in the bucket
                    // replaces it.
                    if (i + 1 < m_count) {
                        const CValue next = valueAt(m_curve, i + 1);
                        const int out = next.IsValid() ? sign(next.GetValue() - v.GetValue()) : 0;
                        if (direction != 0 && out != 0 && out != direction) {
                            turn = i;
                            taken = v;
                        }
                    }
                    previous = v;
                    hasPrevious = true;
                }
                // The last value read, not the last one written, so that Extend starts from the
                // curve's true end in the window.
                m_used = v;
                m_hasUsed = true;
            }
            // An empty bucket writes nothing, so points stay packed and m_k can lag behind the
            // bucket number.
            if (i > firstInBucket)
                Write(turn >= 0 ? taken : first);
        }
        return i;
    }

    // One more point at the window's end, towards the value that follows it.
    void Extend(int i) {
        // The row count exceeds the rows consumed only when RowsInView counted a value beyond the
        // end; without one the curve stops at its last value.
        if (m_k >= m_n || !m_hasUsed || i - m_rows.first >= m_rows.count || i >= m_count ||
            m_used.GetTime() >= m_window.end)
            return;
        const CValue next = valueAt(m_curve, i);
        const bool towardsNext = !m_stepPoints && next.IsValid();
        const CValue end(m_window.end, towardsNext ? interpolate(m_used, next, m_window.end) : m_used.GetValue(),
                         m_used.GetStatus());
        // The end is treated like any other value with step points: a step point first, then the
        // point itself, both at the last height.
        if (m_stepPoints)
            Write(CValue(m_window.end, m_used.GetValue(), m_used.GetStatus()));
        Write(end);
    }

    const CCurve& m_curve;
    const int m_n;
    const TimeWindow m_window;
    const int64_t m_lastRefresh;
    const int m_count;
    Rows m_rows;
    bool m_stepPoints = false;
    SeriesPoints m_out;
    int m_k = 0;
    CValue m_previous;
    CValue m_used;
    bool m_hasUsed = false;
};

}  // namespace

Rows RowsInView(const CCurve& curve, TimeWindow window) {
    Rows rows;
    rows.first = std::max(0, curve.FindValueIndex(window.start));
    rows.last = std::max(0, curve.FindValueIndex(window.end));
    rows.count = rows.last - rows.first + 1;
    // The extra row reserves a slot for Extend. Values at 5, 15 and 25 in a window of 10 to 20
    // give first 0, last 1 and count 3.
    if (rows.last + 1 < curve.GetValueCount() && valueAt(curve, rows.last).GetTime() < window.end)
        ++rows.count;
    return rows;
}

int ScatterPointCount(const std::vector<const CCurve*>& curves, TimeWindow window, bool stepLines) {
    int n = 1;
    for (const CCurve* curve : curves)
        n = std::max(n, RowsInView(*curve, window).count);
    // The cap comes before the doubling: 60 rows give 120 points with step lines, 300 stay 300,
    // and 2000 become 800. Without curves n is 1 before doubling.
    n = std::min(n, kMaxPoints);
    return stepLines && n < kStepRowsBelow ? 2 * n : n;
}

SeriesPoints FillSeries(const CCurve& curve, int n, TimeWindow window, bool stepLines, int64_t lastRefresh) {
    return SeriesFiller(curve, n, window, stepLines, lastRefresh).Fill();
}

int CountInView(const CCurve& curve, TimeWindow window) {
    const int last = curve.FindValueIndex(window.end);
    if (last < 0)
        return 0;
    // Times are whole seconds, so start - 1 keeps a value exactly at the start in the count.
    // Values at 10, 20, 30 and 40 in a window of 20 to 30 give 2 - 0 = 2.
    return std::max(0, last - curve.FindValueIndex(window.start - 1));
}

double SampleAt(const CCurve& curve, int64_t t) {
    const int index = curve.FindValueIndex(t);
    if (index < 0 || index >= curve.GetValueCount())
        return chart::kNoValue;
    return valueAt(curve, index).GetValue();
}

bool HasValueInView(const CCurve& curve, TimeWindow window) {
    const int last = curve.FindValueIndex(window.end);
    return last >= 0 && last < curve.GetValueCount() && valueAt(curve, last).GetTime() >= window.start;
}

}  // namespace chartdata
