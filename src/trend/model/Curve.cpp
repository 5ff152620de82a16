/*
 * Keeps the values of a curve in strictly ascending time, one per second at most, under a lock
 * that the value methods take themselves. AddValue upholds that order, and FindValueIndex,
 * GetFirstTime and GetLastTime rely on it. The extremes are found by a full scan on each call.
 * Saving and loading handle the descriptive fields alone, without the lock, and leave the values
 * as they are.
 */
#include "trend/model/Curve.h"

#include <algorithm>
#include <ctime>

#include "trend/model/SettingsArchive.h"

QM_IMPLEMENT_CLASS(CCurve, rtti::Object, true, 1)

namespace {
int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }
}  // namespace

CCurve::CCurve(std::string name, std::string description, std::string unit, int32_t axis)
    : m_name(std::move(name)), m_description(std::move(description)), m_unit(std::move(unit)), m_axis(axis) {}

int CCurve::GetValueCount() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_values.size());
}

// The index is tested under the same lock as the copy, so a trim on another thread cannot shift
// the values in between.
void CCurve::GetValue(int index, CValue& out) const {
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_values.size())) {
        out.SetStatus(ValueStatus::OutOfRange);
        out.SetTime(now());
        return;
    }
    out = m_values[static_cast<size_t>(index)];
}

bool CCurve::AddValue(const CValue& value) {
    std::lock_guard lock(m_lock);
    // At 10501 values the oldest 501 go and 10000 stay. Erasing at the front moves all the rest,
    // so the gap between the two limits spreads that cost over many additions. RemoveValues locks
    // again, which needs the lock to be re-entrant.
    const int count = static_cast<int>(m_values.size());
    // Trimmed before the time test, so a refused value can trim too.
    if (count > kTrimAbove)
        RemoveValues(0, count - kKeptValues);
    if (!m_values.empty()) {
        CValue& last = m_values.back();
        if (last.GetTime() > value.GetTime())
            return false;
        // Overwriting instead of appending keeps the times free of duplicates.
        if (last.GetTime() == value.GetTime()) {
            last = value;
            return true;
        }
    }
    m_values.push_back(value);
    return true;
}

// Bounds outside the curve are clamped, so -5 to 3 drops the values 0 to 2; an empty or reversed
// range drops nothing.
void CCurve::RemoveValues(int first, int end) {
    std::lock_guard lock(m_lock);
    const int count = static_cast<int>(m_values.size());
    first = std::max(first, 0);
    end = std::min(end, count);
    if (first < end)
        m_values.erase(m_values.begin() + first, m_values.begin() + end);
}

int CCurve::FindValueIndex(int64_t t) const {
    std::lock_guard lock(m_lock);
    if (m_values.empty() || t < m_values.front().GetTime())
        return -1;
    // The value at lo is at or before t throughout. The middle is rounded up because lo = mid
    // would otherwise stand still once hi is lo + 1. For times 10, 20, 30 and t = 25, mid 1 raises
    // lo to 1, mid 2 lowers hi to 1, and the result is 1.
    int lo = 0;
    int hi = static_cast<int>(m_values.size()) - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (m_values[static_cast<size_t>(mid)].GetTime() > t)
            hi = mid - 1;
        else
            lo = mid;
    }
    return hi;
}

int64_t CCurve::GetFirstTime() const {
    std::lock_guard lock(m_lock);
    return m_values.empty() ? now() : m_values.front().GetTime();
}

int64_t CCurve::GetLastTime() const {
    std::lock_guard lock(m_lock);
    return m_values.empty() ? now() : m_values.back().GetTime();
}

template <class Better>
double CCurve::Extreme(Better better) const {
    std::lock_guard lock(m_lock);
    bool found = false;
    double result = 0.0;
    for (const CValue& value : m_values) {
        if (!value.IsValid())
            continue;
        // The first valid value is taken without comparison; otherwise the starting 0.0 would win
        // as the minimum of 5 and 7.
        if (!found || better(value.GetValue(), result))
            result = value.GetValue();
        found = true;
    }
    return result;
}

double CCurve::GetMinValue() const {
    return Extreme([](double candidate, double best) { return candidate < best; });
}

double CCurve::GetMaxValue() const {
    return Extreme([](double candidate, double best) { return candidate > best; });
}

// The fields carry no tags, so their order is the record format and LoadFromArchive has to read in
// exactly this order.
void CCurve::SaveToArchive(CSettingsArchive& archive) const {
    archive.WriteInt(m_axis).WriteDWord(m_color).WriteString(m_name).WriteString(m_description).WriteString(m_unit);
    archive.WriteInt(m_hidden).WriteLong(m_reserved[0]).WriteLong(m_reserved[1]).WriteLong(m_reserved[2]);
    archive.WriteInt(m_decimals);
}

// The version plays no part here. Fields are assigned as they are read, so an ArchiveError midway
// leaves the earlier ones changed.
void CCurve::LoadFromArchive(CSettingsArchive& archive, double) {
    archive.ReadInt(m_axis).ReadDWord(m_color).ReadString(m_name).ReadString(m_description).ReadString(m_unit);
    archive.ReadInt(m_hidden).ReadLong(m_reserved[0]).ReadLong(m_reserved[1]).ReadLong(m_reserved[2]);
    archive.ReadInt(m_decimals);
}
