/*
 * Answers a screen reader's text questions by translating between character offsets and the
 * terminal's rows, columns and pixels. Offsets count through the whole screen text, history first,
 * in strides of the column count plus two for the line break. Nothing is cached: each query reads
 * the view or its engine afresh, and selection changes go back through the view's properties.
 */
#include "platform/vt/view/ViewAccessible.h"

#include <QScrollBar>

#include "platform/ui/Text.h"
#include "platform/vt/view/View.h"

namespace vt {

namespace {

// Qt asks with the object's own class name first, then its base classes' names. Comparing with the
// object's real class name also matches windows derived from View, and null leaves other objects
// to the next factory.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (auto* view = qobject_cast<View*>(object); view && className == QLatin1String(view->metaObject()->className()))
        return new ViewAccessible(view);
    return nullptr;
}

}  // namespace

void installAccessibleFactory() {
    // The static initialiser runs once, so repeated calls install a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

ViewAccessible::ViewAccessible(View* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

// The cast holds because the constructor accepts nothing but a View.
View* ViewAccessible::view() const { return static_cast<View*>(widget()); }

// The text interface is a second base at its own address, so the cast must come before the pointer
// becomes void*.
void* ViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ViewAccessible::screenText() const { return ui::toQString(view()->GetScreenText()); }

QString ViewAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return screenText();
    return QAccessibleWidget::text(kind);
}

void ViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = int(view()->core().selectionStart());
    *endOffset = *startOffset + int(view()->core().selectionLength());
}

int ViewAccessible::selectionCount() const { return view()->core().selectionLength() > 0 ? 1 : 0; }

void ViewAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void ViewAccessible::removeSelection(int) { view()->SetProperty(prop::SelectionLength, 0); }

// The old length is cleared first so that it never applies to the new start. The ends may come in
// either order: 12 and 5 give start 5, length 7.
void ViewAccessible::setSelection(int, int startOffset, int endOffset) {
    view()->SetProperty(prop::SelectionLength, 0);
    view()->SetProperty(prop::SelectionStart, std::min(startOffset, endOffset));
    view()->SetProperty(prop::SelectionLength, std::abs(endOffset - startOffset));
}

int ViewAccessible::cursorPosition() const {
    const Core& core = view()->core();
    return int(core.lineOffset(core.screen().historyRows() + core.state().cursorRow()) + core.state().cursorColumn());
}

void ViewAccessible::setCursorPosition(int) {}  // the host places the cursor

QString ViewAccessible::text(int startOffset, int endOffset) const {
    const QString all = screenText();
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    // Clamping the end to the start makes a reversed range empty.
    endOffset = std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int ViewAccessible::characterCount() const { return int(view()->core().screenTextLength()); }

QRect ViewAccessible::characterRect(int offset) const {
    const int stride = view()->core().screen().columns() + 2;
    const QSize cell = view()->GetCellSize();
    const int line = offset / stride - view()->GetScrollLine();
    const int column = offset % stride - view()->GetScrollColumn();
    const QPoint topLeft = view()->viewport()->mapToGlobal(QPoint(column * cell.width(), line * cell.height()));
    return QRect(topLeft, cell);
}

int ViewAccessible::offsetAtPoint(const QPoint& point) const {
    return int(view()->OffsetAt(view()->viewport()->mapFromGlobal(point)));
}

// The line holding the start index is requested as the first one shown; the end index is ignored.
void ViewAccessible::scrollToSubstring(int startIndex, int) {
    view()->SetScrollLine(startIndex / (view()->core().screen().columns() + 2));
}

QString ViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return QString();
}

}  // namespace vt
