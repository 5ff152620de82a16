// Chart.cfg: any file is read field by field into a chart or stops with an
// archive error, never reading past its bytes or allocating for a count it
// cannot hold; what a chart then writes is read to its end, and from the
// second round on writing and reading change nothing (the first may drop an
// angle word that a 2D chart wrote but does not use).

#include <map>
#include <optional>
#include <utility>

#include "FuzzSupport.h"
#include "trend/model/ChartSettings.h"
#include "trend/model/SettingsArchive.h"

namespace {

// Every property as a plain value, by its kind and index.
class Chart : public IChartProperties {
public:
    explicit Chart(int series) : m_series(series) {}

    int32_t GetTypeWord() const override { return m_type; }
    void SetGallery(int32_t gallery) override {
        m_type = (m_type & ~ChartType::GalleryMask) | (gallery & ChartType::GalleryMask);
    }
    void ReplaceTypeWord(int32_t word) override { m_type = word; }
    int32_t GetFlags() const override { return get('f'); }
    void SetFlags(int32_t v) override { set('f', 0, v); }
    int32_t GetGrid() const override { return get('g'); }
    void SetGrid(int32_t v) override { set('g', 0, v); }
    int32_t GetColourScheme() const override { return get('c'); }
    void SetColourScheme(int32_t v) override { set('c', 0, v); }
    int GetSeriesCount() const override { return m_series; }
    int32_t GetSeriesType(int s) const override { return get('t', s, -1); }
    void SetSeriesType(int s, int32_t v) override { set('t', s, v); }
    int32_t GetSeriesShape(int s) const override { return get('s', s, -1); }
    void SetSeriesShape(int s, int32_t v) override { set('s', s, v); }
    int32_t GetChartShape() const override { return get('h'); }
    void SetChartShape(int32_t v) override { set('h', 0, v); }
    std::optional<int32_t> GetViewAngles() const override { return m_angles; }
    void SetViewAngles(std::optional<int32_t> angles) override { m_angles = angles; }
    std::string GetTitle(ChartTitle t) const override { return m_titles.count(t) ? m_titles.at(t) : std::string(); }
    void SetTitle(ChartTitle t, const std::string& text) override { m_titles[t] = text; }
    uint32_t GetBackground(ChartBackground b) const override { return static_cast<uint32_t>(get('b', int(b))); }
    void SetBackground(ChartBackground b, uint32_t colour) override { set('b', int(b), static_cast<int32_t>(colour)); }
    double GetAxisValue(ChartAxisValue a) const override { return m_axes.count(a) ? m_axes.at(a) : 0.0; }
    void SetAxisValue(ChartAxisValue a, double value) override { m_axes[a] = value; }
    bool AreCurveLabelsShown() const override { return get('l') != 0; }
    void ShowCurveLabels(bool shown) override { set('l', 0, shown ? 1 : 0); }
    int32_t GetMargin(ChartMargin m) const override { return get('m', int(m)); }
    void SetMargin(ChartMargin m, int32_t pixels) override { set('m', int(m), pixels); }

private:
    int32_t get(char kind, int index = 0, int32_t fallback = 0) const {
        auto it = m_values.find({kind, index});
        return it == m_values.end() ? fallback : it->second;
    }
    void set(char kind, int index, int32_t value) {
        QM_FUZZ_CHECK(kind != 't' && kind != 's' ? true : index >= 0 && index < m_series, "a series the chart has");
        m_values[{kind, index}] = value;
    }

    int m_series;
    int32_t m_type = 8 | ChartType::Always;
    std::optional<int32_t> m_angles;
    std::map<std::pair<char, int>, int32_t> m_values;
    std::map<ChartTitle, std::string> m_titles;
    std::map<ChartAxisValue, double> m_axes;
};

std::string saved(const Chart& chart) {
    CSettingsArchive archive;
    chartcfg::Save(archive, chart);
    return archive.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte: the chart's series (1 to 10) and the file's version.
    const int series = data[0] % 10 + 1;
    const double version = data[0] & 0x80 ? 1.0 : chartcfg::kVersion;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Chart chart(series);
    CSettingsArchive in(bytes);
    try {
        chartcfg::Load(in, chart, version);
    } catch (const ArchiveError&) {
        return 0;
    }
    std::string written = saved(chart);
    for (int round = 0; round < 2; ++round) {
        Chart again(series);
        CSettingsArchive back(written);
        chartcfg::Load(back, again, chartcfg::kVersion);
        QM_FUZZ_CHECK(back.GetRemaining() == 0, "a written file is read to its end");
        const std::string rewritten = saved(again);
        QM_FUZZ_CHECK(round == 0 || rewritten == written, "a rewritten file reads back the same");
        written = rewritten;
    }
    return 0;
}
