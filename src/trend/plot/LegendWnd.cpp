#include "trend/plot/LegendWnd.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "platform/ui/ColorRef.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/WinApp.h"
#include "trend/CommandIds.h"
#include "trend/model/Curve.h"
#include "trend/model/Value.h"

namespace {

constexpr int kMarkerLeft = 5;
constexpr int kMarkerRight = 25;
constexpr int kMarkerInset = 6;
constexpr int kTextLeft = 25;
constexpr int kTextTop = 2;
constexpr int kExtraHeight = 4;

int EntryHeight(const QFontMetrics& metrics) {
    return std::max(CLegendItem::kMinimumHeight, metrics.height()) + kExtraHeight;
}
constexpr int kSelectionFrame = 2;

// Texts of the context menu.
constexpr int kHideCurveText = 65182;
constexpr int kRemoveCurveText = 65183;
constexpr int kLeftAxisText = 65184;
constexpr int kRightAxisText = 65185;

}  // namespace

// --- frame painter

CFramePainter::CFramePainter() { ReadSystemColours(); }

void CFramePainter::ReadSystemColours() {
    const QPalette palette = QApplication::palette();
    m_face = palette.color(QPalette::Button);
    m_highlight = palette.color(QPalette::Light);
    m_shadow = palette.color(QPalette::Dark);
}

void CFramePainter::DrawSunken(QPainter& painter, const QRect& rect) const {
    painter.fillRect(rect, m_face);
    painter.setPen(m_highlight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.setPen(m_shadow);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
}

// --- entries

std::string CLegendItem::EntryText(const CCurve& curve, int64_t cursorTime) {
    const int count = curve.GetValueCount();
    int index = count - 1;
    if (cursorTime != 0)
        index = curve.FindValueIndex(cursorTime);
    std::string valueText;
    std::string statusText;
    if (index >= 0) {
        CValue value;
        curve.GetValue(index, value);
        valueText = value.GetValueText(curve.GetDecimals());
        statusText = value.GetStatusText();
    }
    if (valueText.size() < size_t(kValueColumns))
        valueText.resize(size_t(kValueColumns), ' ');
    std::string text = " " + curve.GetDescription() + " " + valueText + " " + curve.GetUnit() + "  ";
    if (!statusText.empty())
        text += statusText + " ";
    return text;
}

std::string CLegendItem::GetText() const { return EntryText(*m_curve, m_cursorTime); }

QSize CLegendItem::Measure(const QFontMetrics& metrics) const {
    const QString text = ui::toQString(GetText());
    return {metrics.horizontalAdvance(text) + kMarkerWidth, EntryHeight(metrics)};
}

void CLegendItem::Place(const QRect& rect, const QFontMetrics& metrics) {
    SetRect(rect);
    m_truncated = metrics.horizontalAdvance(ui::toQString(GetText())) + kMarkerWidth > rect.width();
}

void CLegendItem::Draw(QPainter& painter, bool printing, bool selected) const {
    const QRect& r = GetRect();
    if (!printing)
        DrawSunken(painter, r);
    const int x0 = r.left() + kMarkerLeft;
    const int x1 = r.left() + kMarkerRight;
    const int y0 = r.top() + kMarkerInset;
    const int y1 = r.bottom() - kMarkerInset;
    const int middle = (y0 + y1) / 2;
    const bool left = m_curve->GetAxis() == CCurve::LeftAxis;
    const QPoint marker[3] = {left ? QPoint(x0, middle) : QPoint(x1, middle), left ? QPoint(x1, y0) : QPoint(x0, y0),
                              left ? QPoint(x1, y1) : QPoint(x0, y1)};
    const QColor colour = ui::fromColorRef(m_curve->GetColor());
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawPolygon(marker, 3);
    painter.setBrush(Qt::NoBrush);
    if (!m_truncated) {
        painter.setPen(QApplication::palette().color(QPalette::ButtonText));
        painter.drawText(QRect(r.left() + kTextLeft, r.top() + kTextTop, r.width() - kTextLeft, r.height() - kTextTop),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, ui::toQString(GetText()));
    }
    if (selected && !printing) {
        painter.setPen(QApplication::palette().color(QPalette::WindowText));
        painter.drawRect(r.adjusted(-kSelectionFrame, -kSelectionFrame, kSelectionFrame - 1, kSelectionFrame - 1));
    }
}

// --- grid

LegendGrid LegendGrid::LayOut(const std::vector<QSize>& entrySizes, int clientWidth) {
    LegendGrid grid;
    if (entrySizes.empty())
        return grid;
    int w = 0;
    int h = 0;
    for (const QSize& size : entrySizes) {
        w = std::max(w, size.width());
        h = std::max(h, size.height());
    }
    // An entry wider than the window is cut to it (and drawn without text).
    if (clientWidth > 0)
        w = std::min(w, std::max(1, clientWidth - 2 * kColumnGap));
    grid.columns = std::max(1, clientWidth / (w + kColumnGap));
    const int count = int(entrySizes.size());
    grid.rows = (count + grid.columns - 1) / grid.columns;
    for (int i = 0; i < count; ++i) {
        const int row = i / grid.columns;
        const int column = i % grid.columns;
        grid.cells.emplace_back(column * (w + kColumnGap) + kColumnGap, row * (h + kRowGap) + kRowGap, w, h);
    }
    return grid;
}

int LegendGrid::PreferredHeight(const std::vector<QSize>& entrySizes, int clientWidth) {
    const LegendGrid grid = LayOut(entrySizes, clientWidth);
    if (grid.cells.empty())
        return 0;
    return (grid.cells.front().height() + kRowGap) * grid.rows + kRowGap;
}

// --- the window

CLegendWnd::CLegendWnd(QWidget* parent) : QWidget(parent), m_contextMenu(new QMenu(this)) {
    setObjectName(QStringLiteral("LegendWnd"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    namespace t = trend::cmd;
    m_hideCurve = AddMenuCommand(t::HideCurve, kHideCurveText, true);
    AddMenuCommand(t::RemoveCurve, kRemoveCurveText, false);
    m_contextMenu->addSeparator();
    m_leftAxis = AddMenuCommand(t::LeftAxis, kLeftAxisText, true);
    m_rightAxis = AddMenuCommand(t::RightAxis, kRightAxisText, true);
    auto* axes = new QActionGroup(m_contextMenu);
    axes->addAction(m_leftAxis);
    axes->addAction(m_rightAxis);
}

CLegendWnd::~CLegendWnd() = default;

std::vector<QSize> CLegendWnd::EntrySizes() const {
    const QFontMetrics metrics(font());
    std::vector<QSize> sizes;
    for (const auto& item : m_items)
        sizes.push_back(item->Measure(metrics));
    return sizes;
}

void CLegendWnd::Relayout() {
    const int rows = m_grid.rows;
    m_grid = LegendGrid::LayOut(EntrySizes(), width());
    const QFontMetrics metrics(font());
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->Place(m_grid.cells[i], metrics);
    update();
    if (m_grid.rows != rows)
        emit rowsChanged();
}

int CLegendWnd::GetPreferredHeight(int legendWidth) const {
    return LegendGrid::PreferredHeight(EntrySizes(), legendWidth);
}

int CLegendWnd::GetOneRowHeight() const {
    return LegendGrid::PreferredHeight({QSize(CLegendItem::kMarkerWidth, EntryHeight(QFontMetrics(font())))}, 0);
}

void CLegendWnd::AddItem(CCurve* curve) {
    if (!curve || FindItem(curve))
        return;
    m_items.push_back(std::make_unique<CLegendItem>(curve));
    m_items.back()->SetCursorTime(m_cursorTime);
    m_selected = int(m_items.size()) - 1;
    Relayout();
    emit selectionChanged();
}

void CLegendWnd::RemoveItem(CCurve* curve) {
    const int index = IndexOf(FindItem(curve));
    if (index < 0)
        return;
    m_items.erase(m_items.begin() + index);
    if (m_selected >= 0) {
        if (m_items.empty())
            m_selected = -1;
        else if (m_selected >= int(m_items.size()))
            m_selected = 0;
        else if (m_selected > index)
            --m_selected;
    }
    Relayout();
    emit selectionChanged();
}

CLegendItem* CLegendWnd::FindItem(const CCurve* curve) const {
    for (const auto& item : m_items)
        if (curve && item->GetCurve() == curve)
            return item.get();
    return nullptr;
}

CLegendItem* CLegendWnd::ItemAt(QPoint at) const {
    for (const auto& item : m_items)
        if (item->GetRect().contains(at))
            return item.get();
    return nullptr;
}

CLegendItem* CLegendWnd::GetItem(int index) const {
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

CLegendItem* CLegendWnd::GetSelectedItem() const { return GetItem(m_selected); }

int CLegendWnd::IndexOf(const CLegendItem* item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (item && m_items[i].get() == item)
            return int(i);
    return -1;
}

void CLegendWnd::SetSelectedItem(CLegendItem* item) { Select(IndexOf(item)); }

void CLegendWnd::Select(int index) {
    if (index == m_selected)
        return;
    m_selected = index;
    update();
    emit selectionChanged();
}

bool CLegendWnd::MoveSelection(int direction) {
    const int count = int(m_items.size());
    if (m_selected < 0) {
        if (count == 0)
            return false;
        Select(0);
        return true;
    }
    const int columns = std::max(1, m_grid.columns);
    const int row = m_selected / columns;
    const int column = m_selected % columns;
    const int lastRow = (count - 1) / columns;
    int target = m_selected;
    switch (direction) {
    case First: target = 0; break;
    case Last: target = count - 1; break;
    case Left:
        if (column > 0)
            target = m_selected - 1;
        break;
    case Up:
        if (row > 0)
            target = m_selected - columns;
        break;
    case Right:
        if (column < columns - 1 && m_selected + 1 < count)
            target = m_selected + 1;
        break;
    case Down:
        if (row < lastRow)
            target = std::min(count - 1, m_selected + columns);
        break;
    case Next:
        if (m_selected + 1 < count)
            target = m_selected + 1;
        break;
    case Previous:
        if (m_selected > 0)
            target = m_selected - 1;
        break;
    default: return false;
    }
    if (target == m_selected)
        return false;
    Select(target);
    return true;
}

// The font change lays the grid out again.
void CLegendWnd::SetLegendFont(const QFont& legendFont) { setFont(legendFont); }

void CLegendWnd::UpdateItem(const CCurve* curve) {
    if (FindItem(curve))
        Relayout();
}

void CLegendWnd::SetCursorTime(int64_t t) {
    m_cursorTime = t;
    for (const auto& item : m_items)
        item->SetCursorTime(t);
    Relayout();
}

void CLegendWnd::DrawLegend(QPainter& painter, bool printing) const {
    if (!printing)
        m_panel.DrawSunken(painter, rect().adjusted(0, 0, -1, -1));
    painter.setFont(font());
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->Draw(painter, printing, int(i) == m_selected);
}

void CLegendWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawLegend(painter, false);
}

void CLegendWnd::resizeEvent(QResizeEvent*) { Relayout(); }

void CLegendWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        Relayout();
    if (event->type() == QEvent::PaletteChange) {
        m_panel.ReadSystemColours();
        for (const auto& item : m_items)
            item->ReadSystemColours();
        update();
    }
    QWidget::changeEvent(event);
}

void CLegendWnd::mousePressEvent(QMouseEvent* event) {
    const int index = IndexOf(ItemAt(event->position().toPoint()));
    if (event->button() == Qt::LeftButton) {
        if (index >= 0)
            Select(index);
        return;
    }
    if (event->button() == Qt::RightButton && index >= 0) {
        Select(index);
        ShowContextMenu(*m_items[size_t(index)]->GetCurve(), event->globalPosition().toPoint());
    }
}

QAction* CLegendWnd::AddMenuCommand(int command, int textId, bool checkable) {
    QAction* action = m_contextMenu->addAction(ui::text(textId));
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [this, command] { PassOn(command); });
    return action;
}

void CLegendWnd::ShowContextMenu(const CCurve& curve, QPoint globalPosition) {
    m_hideCurve->setChecked(curve.IsHidden());
    m_leftAxis->setChecked(curve.GetAxis() == CCurve::LeftAxis);
    m_rightAxis->setChecked(curve.GetAxis() == CCurve::RightAxis);
    m_contextMenu->popup(globalPosition);
}

void CLegendWnd::PassOn(int command) const {
    const CLegendItem* item = GetSelectedItem();
    const ui::CWinApp* app = ui::CWinApp::instance();
    ui::CMDIFrameWnd* mainWnd = app ? app->GetMainWnd() : nullptr;
    if (!item || !item->GetCurve() || !mainWnd)
        return;
    // After the menu has closed, as a menu choice of the main window: the
    // command reaches the active view and runs only when it is enabled there.
    QMetaObject::invokeMethod(mainWnd, [mainWnd, command] { mainWnd->RunCommand(command); }, Qt::QueuedConnection);
}

void CLegendWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (CLegendItem* item = ItemAt(event->position().toPoint()))
        emit itemDoubleClicked(item->GetCurve());
}
