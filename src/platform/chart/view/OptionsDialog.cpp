/*
 * Lets the user edit a chart's settings on four tabs and writes them to the chart when OK is
 * pressed. The constructor builds the pages, which create the controls, and then runs the exchange
 * in its loading direction to fill them from the model. OK runs the same exchange in its saving
 * direction, which reads and checks the fields before it touches the chart, and the dialog closes
 * only if that succeeds. Colours go another way: each button takes its colour when its page is
 * built, holds the user's choice, and is compared with the chart on saving.
 */
#include "platform/chart/view/OptionsDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <iterator>

#include "platform/chart/view/Widget.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Text.h"

namespace chart {

namespace {

// The code goes into each list item as its data, so loading and saving find a gallery by code and
// not by its position in the list.
constexpr struct {
    int code;
    const char* name;
} kGalleries[] = {{gallery::Lines, "Sampled lines"}, {gallery::Scatter, "Lines over time"}, {gallery::Counts, "Value counts"}};

// This table and those below come in pairs joined by index, and the loops over them also index
// fixed arrays in the dialog. A new entry needs its name at the same place and a larger member
// array; a background also needs its entry in kChanges.
constexpr Background kBackgrounds[] = {Background::First, Background::Second2D, Background::Second3D};
constexpr const char* kBackgroundNames[] = {"Surrounding", "Plot", "Plot in 3D"};
constexpr Title kTitles[] = {Title::Top, Title::Bottom, Title::Left, Title::Right};
constexpr const char* kTitleNames[] = {"Top", "Bottom", "Left", "Right"};
constexpr AxisValue kAxes[] = {AxisValue::MainMin,      AxisValue::MainMax,      AxisValue::MainStep,
                               AxisValue::SecondaryMin, AxisValue::SecondaryMax, AxisValue::SecondaryStep};
constexpr const char* kAxisNames[] = {"Left axis minimum", "Left axis maximum", "Left axis step",
                                      "Right axis minimum", "Right axis maximum", "Right axis step"};
constexpr Margin kMargins[] = {Margin::Left, Margin::Right, Margin::Top, Margin::Bottom};
constexpr const char* kMarginNames[] = {"Left margin", "Right margin", "Top margin", "Bottom margin"};
constexpr int32_t kMostMargin = 2000;
constexpr double kAxisReach = 1e15;

// The edit is made without a parent; adding it to a form row gives it one, and with it an owner.
QLineEdit* numberEdit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

}  // namespace

ColourButton::ColourButton(uint32_t colour, QWidget* parent) : QPushButton(parent), m_colour(colour) {
    // Needed although m_colour is already set, because the style sheet and the tooltip are filled
    // in there.
    setColour(colour);
    connect(this, &QPushButton::clicked, this, &ColourButton::choose);
}

void ColourButton::setColour(uint32_t colour) {
    m_colour = colour;
    // The stored order is blue, green, red from the top, so 0x000000FF is pure red and its name
    // reads #ff0000.
    const QColor shown = ui::fromColorRef(colour);
    setStyleSheet(QStringLiteral("background-color: %1").arg(shown.name()));
    setToolTip(shown.name());
}

void ColourButton::choose() {
    const QColor chosen = QColorDialog::getColor(ui::fromColorRef(m_colour), this);
    // A cancelled colour dialog returns an invalid colour, and the button then keeps the one it
    // had.
    if (chosen.isValid())
        setColour(ui::toColorRef(chosen));
}

OptionsDialog::OptionsDialog(Widget& chart, QWidget* parent) : QDialog(parent), m_chart(chart) {
    setWindowTitle(QStringLiteral("Chart Properties"));
    auto* tabs = new QTabWidget;
    tabs->addTab(generalPage(), QStringLiteral("General"));
    tabs->addTab(coloursPage(), QStringLiteral("Colours"));
    tabs->addTab(titlesPage(), QStringLiteral("Titles"));
    tabs->addTab(axesPage(), QStringLiteral("Axes"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // Has to follow the pages, because loading writes through the control pointers that they set.
    exchange(false);
}

QWidget* OptionsDialog::generalPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_gallery = new QComboBox;
    m_gallery->setObjectName(QStringLiteral("gallery"));
    const int current = m_chart.model().gallery();
    bool known = false;
    for (const auto& g : kGalleries) {
        m_gallery->addItem(QString::fromLatin1(g.name), g.code);
        // All count views share the one list entry for counts, so a chart in any of them is known
        // even when its exact code is not in the table.
        known = known || g.code == current || (gallery::isCountView(g.code) && gallery::isCountView(current));
    }
    // A gallery outside the table gets an entry of its own. Without it the list could not show the
    // current state, and OK would switch the chart to another gallery.
    if (!known)
        m_gallery->addItem(QStringLiteral("Gallery %1").arg(current), current);
    form->addRow(QStringLiteral("&Gallery"), m_gallery);
    m_threeD = new QCheckBox(QStringLiteral("&3D view"));
    m_threeD->setObjectName(QStringLiteral("threeD"));
    form->addRow(m_threeD);
    m_angles = new QCheckBox(QStringLiteral("&Own view angles"));
    m_angles->setObjectName(QStringLiteral("angles"));
    form->addRow(m_angles);
    m_elevation = numberEdit(QStringLiteral("elevation"));
    form->addRow(QStringLiteral("&Elevation [degrees]"), m_elevation);
    m_rotation = numberEdit(QStringLiteral("rotation"));
    form->addRow(QStringLiteral("&Rotation [degrees]"), m_rotation);
    m_horizontalGrid = new QCheckBox(QStringLiteral("&Horizontal grid lines"));
    m_horizontalGrid->setObjectName(QStringLiteral("horizontalGrid"));
    form->addRow(m_horizontalGrid);
    m_verticalGrid = new QCheckBox(QStringLiteral("&Vertical grid lines"));
    m_verticalGrid->setObjectName(QStringLiteral("verticalGrid"));
    form->addRow(m_verticalGrid);
    return page;
}

QWidget* OptionsDialog::coloursPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (size_t i = 0; i < std::size(kBackgrounds); ++i) {
        // The colour is read here because the loading exchange leaves the colour buttons alone.
        m_backgrounds[i] = new ColourButton(m_chart.background(kBackgrounds[i]));
        m_backgrounds[i]->setObjectName(QStringLiteral("background%1").arg(int(kBackgrounds[i])));
        form->addRow(QString::fromLatin1(kBackgroundNames[i]), m_backgrounds[i]);
    }
    for (int series = 0; series < m_chart.seriesCount(); ++series) {
        auto* button = new ColourButton(m_chart.seriesColour(series));
        button->setObjectName(QStringLiteral("series%1").arg(series));
        QString name = ui::toQString(m_chart.model().seriesLegend(series));
        // Object names count series from 0 and captions from 1: the first series without a legend
        // is series0 with the caption "Series 1".
        if (name.isEmpty())
            name = QStringLiteral("Series %1").arg(series + 1);
        form->addRow(name, button);
        // Buttons are added in series order, so the index in m_series is the series number when
        // the colours are saved.
        m_series.push_back(button);
    }
    return page;
}

QWidget* OptionsDialog::titlesPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (size_t i = 0; i < std::size(kTitles); ++i) {
        m_titles[i] = new QLineEdit;
        m_titles[i]->setObjectName(QStringLiteral("title%1").arg(QString::fromLatin1(kTitleNames[i])));
        form->addRow(QString::fromLatin1(kTitleNames[i]), m_titles[i]);
    }
    return page;
}

QWidget* OptionsDialog::axesPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (size_t i = 0; i < std::size(kAxes); ++i) {
        m_axes[i] = new QDoubleSpinBox;
        m_axes[i]->setObjectName(QStringLiteral("axis%1").arg(int(kAxes[i])));
        // The C locale keeps the point as decimal separator whatever the system's language.
        m_axes[i]->setLocale(QLocale::c());
        m_axes[i]->setDecimals(6);
        // A spin box's default range ends at 99.99 and would clamp larger axis values as they are
        // loaded.
        m_axes[i]->setRange(-kAxisReach, kAxisReach);
        form->addRow(QString::fromLatin1(kAxisNames[i]), m_axes[i]);
    }
    for (size_t i = 0; i < std::size(kMargins); ++i) {
        m_margins[i] = numberEdit(QStringLiteral("margin%1").arg(int(kMargins[i])));
        form->addRow(QString::fromLatin1(kMarginNames[i]), m_margins[i]);
    }
    return page;
}

// One routine serves both directions, so each control is tied to its setting in one place. The
// locals start with the model's values; loading passes them to the controls, and saving replaces
// them with what the controls hold.
bool OptionsDialog::exchange(bool saving) {
    ui::DataExchange dx(saving ? ui::DataExchange::Direction::Save : ui::DataExchange::Direction::Load);
    const Model& model = m_chart.model();
    const int32_t angleWord = model.effectiveViewAngles();
    // The word holds the elevation in its low 16 bits and the rotation in the high 16. An
    // elevation of 30 with a rotation of 45 is 45 * 65536 + 30 = 2949150, which splits back into
    // 30 and 45.
    int32_t elevation = angleWord & 0xFFFF, rotation = (angleWord >> 16) & 0xFFFF;
    bool threeD = model.is3D(), ownAngles = model.viewAngles().has_value();
    bool horizontal = model.gridWord() & grid::Horizontal, vertical = model.gridWord() & grid::Vertical;
    dx.Check(m_threeD, threeD);
    dx.Check(m_angles, ownAngles);
    dx.Integer(m_elevation, elevation, 0, 90);
    dx.Integer(m_rotation, rotation, 0, 359);
    dx.Check(m_horizontalGrid, horizontal);
    dx.Check(m_verticalGrid, vertical);
    std::string titles[std::size(kTitles)];
    for (size_t i = 0; i < std::size(kTitles); ++i) {
        titles[i] = model.title(kTitles[i]);
        dx.Text(m_titles[i], titles[i]);
    }
    int32_t margins[std::size(kMargins)];
    for (size_t i = 0; i < std::size(kMargins); ++i) {
        margins[i] = model.margin(kMargins[i]);
        dx.Integer(m_margins[i], margins[i], 0, kMostMargin);
    }
    if (!saving) {
        const int at = m_gallery->findData(model.gallery());
        // The exact code is missing from the list only for a count view other than the listed one,
        // and that is shown as the counts entry.
        m_gallery->setCurrentIndex(at >= 0 ? at : m_gallery->findData(gallery::Counts));
        for (size_t i = 0; i < std::size(kAxes); ++i)
            m_axes[i]->setValue(model.axisValue(kAxes[i]));
        return true;
    }
    // Stands before the first setter, so one field that fails its check leaves the whole chart as
    // it was.
    if (dx.failed())
        return false;

    const int oldGallery = model.gallery();
    const int newGallery = m_gallery->currentData().toInt();
    int32_t type = model.typeWord();
    // Changes the 3D bit alone and keeps the other bits of the type word.
    type = threeD ? type | type::ThreeD : type & ~type::ThreeD;
    m_chart.setTypeWord(type);
    // The list cannot tell one count view from another, so a chart that stays in a count view
    // keeps its own code instead of taking the listed one.
    if (!(gallery::isCountView(oldGallery) && gallery::isCountView(newGallery)))
        m_chart.setGallery(newGallery);
    // With the box unticked the chart gets no angles of its own, and the numbers in the two fields
    // are dropped.
    m_chart.setViewAngles(ownAngles ? std::optional<int32_t>(elevation | rotation << 16) : std::nullopt);
    // Clears just the two bits the dialog edits; the rest of the grid word passes through.
    int32_t gridWord = model.gridWord() & ~(grid::Horizontal | grid::Vertical);
    m_chart.setGridWord(gridWord | (horizontal ? grid::Horizontal : 0) | (vertical ? grid::Vertical : 0));
    for (size_t i = 0; i < std::size(kTitles); ++i)
        m_chart.setTitle(kTitles[i], titles[i]);
    for (size_t i = 0; i < std::size(kAxes); ++i)
        m_chart.setAxisValue(kAxes[i], m_axes[i]->value());
    for (size_t i = 0; i < std::size(kMargins); ++i)
        m_chart.setMargin(kMargins[i], margins[i]);

    // The program hears of each colour that changed, then of the gallery.
    for (size_t i = 0; i < m_series.size(); ++i) {
        const int series = int(i);
        if (m_series[i]->colour() == m_chart.seriesColour(series))
            continue;
        // The colour is set before the notice goes out, so a listener that reads the chart already
        // finds the new one.
        m_chart.setSeriesColour(series, m_series[i]->colour());
        m_chart.sendNotice(notify::ColourChanged, {int32_t(ColourChange::Series), series});
    }
    // Runs parallel to kBackgrounds: the same index must name the same background.
    constexpr ColourChange kChanges[] = {ColourChange::FirstBackground, ColourChange::Second2D, ColourChange::Second3D};
    for (size_t i = 0; i < std::size(kBackgrounds); ++i) {
        if (m_backgrounds[i]->colour() == m_chart.background(kBackgrounds[i]))
            continue;
        m_chart.setBackground(kBackgrounds[i], m_backgrounds[i]->colour());
        m_chart.sendNotice(notify::ColourChanged, {int32_t(kChanges[i]), 0});
    }
    // Compares what the chart now has with what it had, so moving between two count views, where
    // setGallery was skipped, sends no notice.
    if (m_chart.model().gallery() != oldGallery)
        m_chart.sendNotice(notify::GalleryChanged);
    return true;
}

// When the exchange fails the dialog stays open with the user's entries in place.
void OptionsDialog::accept() {
    if (exchange(true))
        QDialog::accept();
}

}  // namespace chart
