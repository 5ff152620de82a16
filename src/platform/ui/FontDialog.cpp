#include "platform/ui/FontDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "platform/ui/Text.h"

namespace ui {

namespace {

namespace textid {
constexpr int Title = 65050;
constexpr int Face = 65051;
constexpr int Style = 65052;
constexpr int Size = 65053;
constexpr int Sample = 65054;
}  // namespace textid

constexpr int kMinPoints = 1;
constexpr int kMaxPoints = 999;
const QString kSampleText = QStringLiteral("AaBbYyZz");

FontDialogHandler& handler() {
    static FontDialogHandler instance;
    return instance;
}

// The faces of the Latin script, each once: a face offered by several
// foundries is one face.
QStringList latinFaces() {
    QStringList faces;
    for (QString family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        if (qsizetype foundry = family.indexOf(QStringLiteral(" [")); foundry > 0)
            family.truncate(foundry);
        faces << family;
    }
    faces.removeDuplicates();
    std::sort(faces.begin(), faces.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return faces;
}

QListWidgetItem* itemNamed(QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().compare(text, Qt::CaseInsensitive) == 0)
            return list->item(row);
    return nullptr;
}

QListWidgetItem* itemBeginningWith(QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().startsWith(text, Qt::CaseInsensitive))
            return list->item(row);
    return nullptr;
}

// A style's weight, slant and width. (The database's own italic test knows
// no oblique styles.)
QFont styled(const QString& family, const QString& style) { return QFontDatabase::font(family, style, 12); }

// Selects without telling the list's own listeners.
void selectQuietly(QListWidget* list, QListWidgetItem* item) {
    QSignalBlocker quiet(list);
    list->setCurrentItem(item);
    if (item)
        list->scrollToItem(item);
}

}  // namespace

FontDialog::FontDialog(const QFont& current, QWidget* parent)
    : QDialog(parent), m_initialFace(current.family()), m_face(new QLineEdit(current.family())),
      m_faces(new QListWidget), m_styles(new QListWidget), m_size(new QLineEdit), m_sizes(new QListWidget),
      m_sample(new QLabel(kSampleText)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    setWindowTitle(text(textid::Title));
    m_faces->addItems(latinFaces());
    selectQuietly(m_faces, itemNamed(m_faces, m_face->text()));
    m_size->setValidator(new QIntValidator(kMinPoints, kMaxPoints, m_size));
    m_size->setText(QString::number(QFontInfo(current).pointSize()));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumHeight(60);

    auto* grid = new QGridLayout;
    auto addColumn = [grid](int column, int label, QLineEdit* edit, QListWidget* list) {
        auto* title = new QLabel(text(label));
        title->setBuddy(edit);
        grid->addWidget(title, 0, column);
        grid->addWidget(edit, 1, column);
        grid->addWidget(list, 2, column);
    };
    addColumn(0, textid::Face, m_face, m_faces);
    auto* styleTitle = new QLabel(text(textid::Style));
    styleTitle->setBuddy(m_styles);
    grid->addWidget(styleTitle, 0, 1);
    grid->addWidget(m_styles, 1, 1, 2, 1);
    addColumn(2, textid::Size, m_size, m_sizes);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    auto* sampleBox = new QGroupBox(text(textid::Sample));
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(m_sample);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(sampleBox);
    layout->addWidget(m_buttons);

    connect(m_face, &QLineEdit::textEdited, this, &FontDialog::onFaceTyped);
    connect(m_faces, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        m_face->setText(item->text());
        onFaceChosen();
    });
    connect(m_styles, &QListWidget::currentRowChanged, this, [this] {
        listSizes();
        showChoice();
    });
    connect(m_size, &QLineEdit::textEdited, this, [this](const QString& points) {
        selectQuietly(m_sizes, itemNamed(m_sizes, points));
        showChoice();
    });
    connect(m_sizes, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        m_size->setText(item->text());
        showChoice();
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    listStyles(current.weight(), current.italic());
}

void FontDialog::onFaceTyped(const QString& typed) {
    // The list follows the typing; the face is what was typed.
    selectQuietly(m_faces, typed.isEmpty() ? nullptr : itemBeginningWith(m_faces, typed));
    onFaceChosen();
}

void FontDialog::onFaceChosen() { listStyles(QFont::Normal, false); }

void FontDialog::listStyles(int weight, bool italic) {
    const QString family = shownFamily();
    const QStringList styles = QFontDatabase::styles(family);
    // The nearest in slant, weight and width, in that order; the first of equals.
    auto distance = [&](const QString& style) {
        QFont font = styled(family, style);
        return std::make_tuple(font.italic() != italic, std::abs(font.weight() - weight),
                               std::abs(font.stretch() - int(QFont::Unstretched)));
    };
    int best = -1;
    for (int i = 0; i < styles.size(); ++i)
        if (best < 0 || distance(styles[i]) < distance(styles[best]))
            best = i;
    {
        QSignalBlocker quiet(m_styles);
        m_styles->clear();
        m_styles->addItems(styles);
        m_styles->setCurrentRow(best);
    }
    listSizes();
    showChoice();
}

void FontDialog::listSizes() {
    const QString family = shownFamily();
    const QString style = m_styles->currentItem() ? m_styles->currentItem()->text() : QString();
    QList<int> sizes = QFontDatabase::pointSizes(family, style);
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    QSignalBlocker quiet(m_sizes);
    m_sizes->clear();
    for (int points : sizes)
        m_sizes->addItem(QString::number(points));
    selectQuietly(m_sizes, itemNamed(m_sizes, m_size->text()));
}

void FontDialog::showChoice() {
    int position = 0;
    QString points = m_size->text();
    bool sizeValid = m_size->validator()->validate(points, position) == QValidator::Acceptable;
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(faceIsKnown() && sizeValid);
    if (sizeValid)
        m_sample->setFont(chosenFont());
}

QString FontDialog::shownFamily() const {
    if (QListWidgetItem* item = itemNamed(m_faces, m_face->text()))
        return item->text();
    return QFontInfo(QFont(m_face->text())).family();
}

bool FontDialog::faceIsKnown() const {
    return itemNamed(m_faces, m_face->text()) || m_face->text() == m_initialFace;
}

QFont FontDialog::chosenFont() const {
    QListWidgetItem* listed = itemNamed(m_faces, m_face->text());
    QFont font(listed ? listed->text() : m_face->text());
    font.setPointSize(std::clamp(m_size->text().toInt(), kMinPoints, kMaxPoints));
    const QString family = shownFamily();
    const QString style = m_styles->currentItem() ? m_styles->currentItem()->text() : QString();
    QFont look = style.isEmpty() ? QFont(family) : styled(family, style);
    font.setWeight(look.weight());
    // Oblique counts as italic: the settings know upright and slanted only.
    font.setItalic(look.italic());
    return font;
}

std::optional<QFont> chooseFont(const QFont& current, QWidget* parent) {
    std::optional<QFont> chosen;
    if (handler()) {
        chosen = handler()(current);
    } else {
        FontDialog dialog(current, parent);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.chosenFont();
    }
    if (chosen) {
        chosen->setUnderline(false);
        chosen->setStrikeOut(false);
    }
    return chosen;
}

FontDialogHandler setFontDialogHandler(FontDialogHandler next) {
    FontDialogHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace ui
