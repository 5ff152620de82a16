#pragma once
// A chart window as the plot window makes it, in a parent of a fixed size,
// at a fixed time in UTC with the short date dd.MM.yyyy and fonts that do
// not depend on the machine; a page that records where texts are drawn.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <limits>
#include <memory>
#include <vector>

#include "fixtures/TempDir.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/chart/view/Widget.h"
#include "platform/intl/ShortDate.h"
#include "trend/model/Curve.h"
#include "trend/plot/ChartWnd.h"

namespace plottest {

constexpr int64_t kDay = 1709596800;  // 2024-03-05 00:00:00 UTC
constexpr int64_t kTen = kDay + 10 * 3600;

inline ChartElementFont testFont(int32_t height = -10) {
    ChartElementFont font;
    font.faceName = "DejaVu Sans";
    font.height = height;
    return font;
}

struct Zone {
    Zone() : zone("TZ", "UTC"), windowsDir("QUILLMAR_WINDOWS_DIR", windows.path()) {
        tzset();
        intl::setSystemShortDate({});
        windows.write("Quillmar.ini", "[intl]\nsShortDate=dd.MM.yyyy\n");
    }
    ~Zone() { tzset(); }
    fixtures::ScopedEnv zone;
    fixtures::TempDir windows;
    fixtures::ScopedEnv windowsDir;
};

class PlotFixture : public uitest::WithApplication, public Zone {
public:
    explicit PlotFixture(QSize size = QSize(640, 400)) : chart([this] { return now; }) {
        parent.resize(size);
        chart.Create(&parent, CChartWnd::kPlotGallery, CChartWnd::kPlotTypeBits, true);
        parent.show();
        for (int id : {0, 1, 2, 3, 4, 5, 6, 8, 10, 11})
            chart.SetElementFont(id, testFont());
        chart.SetParentMessage(CChartWnd::kPlotWindowMessage);
        QObject::connect(&chart, &CChartWnd::parentNotified,
                         [this](int, CChartWnd::ParentCode code, qint64 argument) { told.push_back({code, argument}); });
    }

    CCurve* curve(const char* name, const char* description, int32_t axis, uint32_t colour) {
        curves.push_back(std::make_unique<CCurve>(name, description, "bar", axis));
        curves.back()->SetColor(colour);
        return curves.back().get();
    }
    static void fill(CCurve* c, int64_t from, int count, int64_t every, double (*value)(int)) {
        for (int i = 0; i < count; ++i)
            c->AddValue(CValue(from + i * every, value(i), ValueStatus::Good));
    }
    chart::Widget& widget() { return *chart.GetChartWidget(); }
    QRect plot() { return QRect(widget().plotOrigin(), widget().plotSize()); }

    struct Told {
        CChartWnd::ParentCode code;
        qint64 argument;
    };

    int64_t now = kTen;
    QWidget parent;
    std::vector<std::unique_ptr<CCurve>> curves;
    CChartWnd chart;
    std::vector<Told> told;
};

// A page that keeps only where each text is drawn, in its own pixels.
class TextPage : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF box;
    };

    TextPage(QSize size, int dpi) : m_size(size), m_dpi(dpi) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<Text>& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / (10 * m_dpi);
        case PdmHeightMM: return m_size.height() * 254 / (10 * m_dpi);
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            texts.push_back({item.text(), painter()->combinedTransform().mapRect(box)});
        }
        Type type() const override { return User; }
        std::vector<Text> texts;
    };

    QSize m_size;
    int m_dpi;
    mutable Engine m_engine;
};

}  // namespace plottest
