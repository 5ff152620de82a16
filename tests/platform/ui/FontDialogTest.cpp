#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "fixtures/ui/UiTesting.h"
#include "platform/ui/FontDialog.h"

namespace {

class FontDialogTest : public uitest::WithApplication, public ::testing::Test {
protected:
    static QFont font(const char* face, int points, QFont::Weight weight = QFont::Normal, bool italic = false) {
        QFont f{QString::fromLatin1(face)};
        f.setPointSize(points);
        f.setWeight(weight);
        f.setItalic(italic);
        return f;
    }
    static QString selectedStyle(const ui::FontDialog& dialog) {
        return dialog.styleList()->currentItem() ? dialog.styleList()->currentItem()->text() : QString();
    }
    static bool okEnabled(const ui::FontDialog& dialog) {
        return dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled();
    }
};

TEST_F(FontDialogTest, OffersNoEffectsAndNoScriptAndEveryFaceOnce) {
    ui::FontDialog dialog(font("DejaVu Sans Mono", 10));
    QStringList offered;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isCheckable())
            offered << button->text();
    EXPECT_TRUE(offered.isEmpty()) << offered.join(", ").toStdString();
    EXPECT_TRUE(dialog.findChildren<QComboBox*>().isEmpty()) << "no choice of script";
    QStringList faces;
    for (int row = 0; row < dialog.faceList()->count(); ++row)
        faces << dialog.faceList()->item(row)->text();
    EXPECT_EQ(faces.removeDuplicates(), 0);
    for (const QString& face : faces) {
        EXPECT_FALSE(face.contains(QLatin1Char('['))) << face.toStdString() << ": a foundry is not a face";
        EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(QFontDatabase::Latin)) << face.toStdString();
    }
}

TEST_F(FontDialogTest, OpensOnTheCurrentFontAndKeepsItWhenNothingChanges) {
    struct Case {
        QFont current;
        const char* style;
    } cases[] = {
        {font("DejaVu Sans Mono", 10), "Book"},
        {font("DejaVu Sans Mono", 11, QFont::Bold), "Bold"},
        {font("DejaVu Sans Mono", 9, QFont::Normal, true), "Oblique"},
        // A face that stands for another keeps its name; the styles are the other's.
        {font("Courier New", 12), nullptr},
    };
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")))
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    for (const Case& c : cases) {
        ui::FontDialog dialog(c.current);
        const std::string name = c.current.toString().toStdString();
        if (c.style) {
            EXPECT_EQ(selectedStyle(dialog), QString::fromLatin1(c.style)) << name;
        }
        EXPECT_TRUE(okEnabled(dialog)) << name;
        QFont chosen = dialog.chosenFont();
        EXPECT_EQ(chosen.family(), c.current.family()) << name;
        EXPECT_EQ(chosen.pointSize(), c.current.pointSize()) << name;
        EXPECT_EQ(chosen.weight(), c.current.weight()) << name;
        EXPECT_EQ(chosen.italic(), c.current.italic()) << name;
        EXPECT_FALSE(chosen.underline() || chosen.strikeOut()) << name;
    }
}

TEST_F(FontDialogTest, AFaceTypedByNameOrPickedFromTheListStartsInItsRegularStyle) {
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")) ||
        !QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")))
        GTEST_SKIP() << "the DejaVu faces are not installed";
    for (bool typed : {true, false}) {
        ui::FontDialog dialog(font("DejaVu Serif", 10, QFont::Bold, true));
        if (typed) {
            dialog.faceEdit()->clear();
            QTest::keyClicks(dialog.faceEdit(), QStringLiteral("dejavu sans mono"));
        } else {
            dialog.faceList()->setCurrentItem(
                dialog.faceList()->findItems(QStringLiteral("DejaVu Sans Mono"), Qt::MatchExactly).value(0));
        }
        EXPECT_EQ(selectedStyle(dialog), QStringLiteral("Book")) << typed;
        ASSERT_TRUE(okEnabled(dialog)) << typed;
        QFont chosen = dialog.chosenFont();
        EXPECT_EQ(chosen.family(), QStringLiteral("DejaVu Sans Mono")) << typed;
        EXPECT_EQ(chosen.weight(), QFont::Normal) << typed;
        EXPECT_FALSE(chosen.italic()) << typed;
        EXPECT_EQ(chosen.pointSize(), 10) << typed;
    }
}

TEST_F(FontDialogTest, OkWaitsForAKnownFaceAndAWholeSize) {
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")))
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    ui::FontDialog dialog(font("DejaVu Sans Mono", 10));
    dialog.faceEdit()->clear();
    QTest::keyClicks(dialog.faceEdit(), QStringLiteral("DejaVu Sans Mo"));
    EXPECT_FALSE(okEnabled(dialog)) << "a part of a name";
    QTest::keyClicks(dialog.faceEdit(), QStringLiteral("no"));
    EXPECT_TRUE(okEnabled(dialog));
    dialog.sizeEdit()->selectAll();
    QTest::keyClick(dialog.sizeEdit(), Qt::Key_Delete);
    EXPECT_FALSE(okEnabled(dialog)) << "no size";
    QTest::keyClicks(dialog.sizeEdit(), QStringLiteral("14"));
    EXPECT_TRUE(okEnabled(dialog));
    EXPECT_EQ(dialog.chosenFont().pointSize(), 14);
    QListWidget* styles = dialog.styleList();
    styles->setCurrentItem(styles->findItems(QStringLiteral("Bold"), Qt::MatchExactly).value(0));
    EXPECT_EQ(dialog.chosenFont().weight(), QFont::Bold);
}

}  // namespace
