#pragma once
// A curve of a Trend/Watch profile: a curve with its polling interval.

#include "trend/model/Curve.h"

class CTrendWatchCurve : public CCurve {
    QM_DECLARE_CLASS(CTrendWatchCurve)
public:
    static constexpr int32_t kDefaultInterval = 10;

    CTrendWatchCurve() = default;
    CTrendWatchCurve(std::string name, std::string description, std::string unit, int32_t axis, int32_t interval)
        : CCurve(std::move(name), std::move(description), std::move(unit), axis), m_interval(interval) {}

    // Seconds between an answer and the next request.
    int32_t GetInterval() const { return m_interval; }
    void SetInterval(int32_t seconds) { m_interval = seconds; }

    // The curve record followed by the interval.
    void SaveToArchive(CSettingsArchive& archive) const override;
    void LoadFromArchive(CSettingsArchive& archive, double version) override;

private:
    int32_t m_interval = kDefaultInterval;
};
