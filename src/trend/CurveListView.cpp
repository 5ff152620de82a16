/*
 * Lists the curves of a document, one row each, and follows its changes through update hints.
 * Every row stores the address of its curve, which links selection, commands and hints to the
 * right curve or row. Commands call the document and leave the rows alone; OnUpdate changes those
 * when a hint arrives. The rows do not own the curves, so a row has to go before its curve does.
 */
#include "trend/CurveListView.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "trend/CommandIds.h"
#include "trend/TrendWatchDoc.h"

QM_IMPLEMENT_CLASS(CCurveListView, ui::CView, true, 0)

namespace {

constexpr int kReallyRemove = 1243;

// The address was stored from a CCurve pointer and must be cast back to exactly that type. A null
// item, as with no selection, gives null.
CCurve* curveOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<CCurve*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

}  // namespace

CCurveListView::CCurveListView() {
    setHeaderLabels({QStringLiteral("Description"), QStringLiteral("System Name"), QStringLiteral("Value"),
                     QStringLiteral("Unit"), QStringLiteral("Status"), QStringLiteral("Time"),
                     QStringLiteral("Interval [s]")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Read once at construction; FillRow takes the date picture from here for each row.
    m_format.ReadIntlSettings();
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (CTrendWatchDoc* doc = GetTrendWatchDoc())
            doc->EditCurve(curveOf(item));
    });
    RegisterCommands();
}

void CCurveListView::RegisterCommands() {
    namespace c = trend::cmd;
    // The document and the selection are looked up on every update, as both can change after the
    // commands are registered.
    auto withSelection = [this](ui::CCmdUI& state) {
        CTrendWatchDoc* doc = GetTrendWatchDoc();
        state.Enable(doc && doc->GetCurveCount() > 0 && GetSelectedCurve());
    };
    MapCommand(c::RemoveCurve, [this] { OnRemoveCurve(); });
    MapUpdate(c::RemoveCurve, withSelection);
    MapCommand(c::CurveProperties, [this] {
        if (CTrendWatchDoc* doc = GetTrendWatchDoc())
            doc->EditCurve(GetSelectedCurve());
    });
    MapUpdate(c::CurveProperties, withSelection);
    MapCommand(c::DiscardCurveData, [this] {
        if (CTrendWatchDoc* doc = GetTrendWatchDoc())
            doc->DiscardCurveData(GetSelectedCurve());
    });
    MapUpdate(c::DiscardCurveData, [this, withSelection](ui::CCmdUI& state) {
        withSelection(state);
        // An enabled state proves that a curve is selected, so the pointer can be used here
        // without a test of its own.
        if (state.enabled())
            state.Enable(GetSelectedCurve()->GetValueCount() > 0);
    });
}

// A host, when set, supplies the document in place of the view's own. The cast gives null for no
// document or one of another class, which is why callers test the result.
CTrendWatchDoc* CCurveListView::GetTrendWatchDoc() const {
    return dynamic_cast<CTrendWatchDoc*>(m_host ? m_host->GetDocument() : GetDocument());
}

CCurve* CCurveListView::GetSelectedCurve() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : curveOf(selected.front());
}

void CCurveListView::OnRemoveCurve() {
    CTrendWatchDoc* doc = GetTrendWatchDoc();
    CCurve* curve = GetSelectedCurve();
    if (!doc || !curve)
        return;
    // No and Cancel both leave the curve. The row is not deleted here but in OnUpdate, on the
    // CurveRemoving hint.
    if (ui::messageBox(ui::text(kReallyRemove), ui::Buttons::YesNoCancel, ui::Icon::Question, this) == ui::Answer::Yes)
        doc->RemoveCurve(curve);
}

void CCurveListView::OnInitialUpdate() {
    Rebuild();
    ui::CView::OnInitialUpdate();
}

void CCurveListView::OnUpdate(ui::CView*, int hint, rtti::Object* object) {
    // A missing object or one of another class becomes null. ItemOf then finds no row, so the
    // hints that name a curve do nothing.
    auto* curve = dynamic_cast<CCurve*>(object);
    switch (static_cast<TrendWatchHint>(hint)) {
    case TrendWatchHint::CurveAdded:
        // A curve that already has a row is not added twice.
        if (curve && !ItemOf(curve))
            AddRow(curve);
        break;
    case TrendWatchHint::CurveChanged:
    case TrendWatchHint::NewValue:
        if (QTreeWidgetItem* item = ItemOf(curve))
            FillRow(item, *curve);
        break;
    case TrendWatchHint::CurveRemoving:
        // Deleting the item also takes it out of the tree, and deleting null does nothing when the
        // curve has no row.
        delete ItemOf(curve);
        break;
    case TrendWatchHint::AcquisitionStarted:
    case TrendWatchHint::AcquisitionStopped: break;
    // Everything and any unknown hint number end here.
    default: Rebuild(); break;
    }
}

void CCurveListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (CTrendWatchDoc* doc = GetTrendWatchDoc(); doc && GetSelectedCurve()) {
            doc->EditCurve(GetSelectedCurve());
            // Enter is used up only when there is a curve to edit; otherwise the base class
            // handles the key.
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void CCurveListView::Rebuild() {
    // Drops the rows and the selection but not the curves; AddRow then makes the first curve
    // current again.
    clear();
    if (CTrendWatchDoc* doc = GetTrendWatchDoc())
        for (int i = 0; i < doc->GetCurveCount(); ++i)
            AddRow(doc->GetCurve(i));
}

QTreeWidgetItem* CCurveListView::ItemOf(const CCurve* curve) const {
    for (int row = 0; curve && row < topLevelItemCount(); ++row)
        if (curveOf(topLevelItem(row)) == curve)
            return topLevelItem(row);
    return nullptr;
}

void CCurveListView::AddRow(CCurve* curve) {
    auto* item = new QTreeWidgetItem(this);
    // The address must be in place before the row becomes current, because GetSelectedCurve reads
    // it from the selected row.
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(curve)));
    FillRow(item, *curve);
    // The first row of an empty list becomes current and selected, so the curve commands have a
    // target at once.
    if (!currentItem())
        setCurrentItem(item);
}

void CCurveListView::FillRow(QTreeWidgetItem* item, const CCurve& curve) const {
    item->setText(DescriptionColumn, ui::toQString(curve.GetDescription()));
    item->setText(NameColumn, ui::toQString(curve.GetName()));
    item->setText(UnitColumn, ui::toQString(curve.GetUnit()));
    // Only a CTrendWatchCurve has an interval; other curves leave that column blank.
    const auto* watched = dynamic_cast<const CTrendWatchCurve*>(&curve);
    item->setText(IntervalColumn, watched ? QString::number(watched->GetInterval()) : QString());
    item->setTextAlignment(ValueColumn, Qt::AlignRight | Qt::AlignVCenter);
    const int count = curve.GetValueCount();
    if (count == 0) {
        // The row may still show a value from before its data was discarded, so the three columns
        // are cleared.
        for (Column column : {ValueColumn, StatusColumn, TimeColumn})
            item->setText(column, QString());
        return;
    }
    CValue last;
    // Values are indexed from 0, so a count of 5 reads index 4, the newest entry.
    curve.GetValue(count - 1, last);
    item->setText(ValueColumn, ui::toQString(last.GetValueText(curve.GetDecimals())));
    item->setText(StatusColumn, ui::toQString(last.GetStatusText()));
    const std::string time = last.GetTimeText(m_format.GetDatePicture(), CDateTimeFormat::GetTimePicture());
    item->setText(TimeColumn, ui::toQString(time));
}
