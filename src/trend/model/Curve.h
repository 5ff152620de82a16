#pragma once
// A named series of acquired values in time order, with what the legend and
// the chart show of it (description, unit, axis, colour, hidden flag,
// decimals). The curve record that a profile stores holds these fields and
// no values.
//
// Each curve guards its values with its own re-entrant lock.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtti/Class.h"
#include "trend/model/Value.h"

class CSettingsArchive;

class CCurve : public rtti::Object {
    QM_DECLARE_CLASS(CCurve)
public:
    // A curve holding more values than this drops its oldest down to kKeptValues
    // before it takes the next one.
    static constexpr int kTrimAbove = 10500;
    static constexpr int kKeptValues = 10000;
    static constexpr uint32_t kDefaultColor = 0x0000FF;  // red, 0x00BBGGRR
    static constexpr int32_t kDefaultDecimals = 2;

    enum Axis : int32_t { LeftAxis = 0, RightAxis = 1 };

    CCurve() = default;
    CCurve(std::string name, std::string description, std::string unit, int32_t axis);
    CCurve(const CCurve&) = delete;
    CCurve& operator=(const CCurve&) = delete;

    // The system name: the key under which the value is acquired.
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(std::string description) { m_description = std::move(description); }
    const std::string& GetUnit() const { return m_unit; }
    void SetUnit(std::string unit) { m_unit = std::move(unit); }
    int32_t GetAxis() const { return m_axis; }
    void SetAxis(int32_t axis) { m_axis = axis; }
    uint32_t GetColor() const { return m_color; }
    void SetColor(uint32_t color) { m_color = color; }
    bool IsHidden() const { return m_hidden != 0; }
    void SetHidden(bool hidden) { m_hidden = hidden ? 1 : 0; }
    // Only loading changes it.
    int32_t GetDecimals() const { return m_decimals; }

    int GetValueCount() const;
    // Copies the value at the index; outside the curve only the status (1)
    // and the time (now) of out are set.
    void GetValue(int index, CValue& out) const;
    // A value older than the last is refused; one of the same second replaces
    // the last.
    bool AddValue(const CValue& value);
    // Drops the values first to end - 1; later ones move down.
    void RemoveValues(int first, int end);
    // The last value at or before t; -1 before the first value or when empty.
    int FindValueIndex(int64_t t) const;
    // Of the first or last value; now for an empty curve.
    int64_t GetFirstTime() const;
    int64_t GetLastTime() const;
    // Over the valid values; 0.0 when there is none.
    double GetMinValue() const;
    double GetMaxValue() const;

    // The curve record: axis, colour, name, description, unit, hidden, the
    // three reserved fields, decimals.
    virtual void SaveToArchive(CSettingsArchive& archive) const;
    virtual void LoadFromArchive(CSettingsArchive& archive, double version);

private:
    template <class Better>
    double Extreme(Better better) const;

    std::string m_name;
    std::string m_description;
    std::string m_unit;
    int32_t m_axis = LeftAxis;
    uint32_t m_color = kDefaultColor;
    int32_t m_reserved[3] = {0, 0, 0};  // kept with the curve, no other use
    int32_t m_hidden = 0;
    int32_t m_decimals = kDefaultDecimals;
    std::vector<CValue> m_values;
    mutable std::recursive_mutex m_lock;
};
