/*
 * Builds the whole box in the constructor: an icon on the left, a column of text lines beside it
 * and an OK button below. The array of texts drives the layout, so adding or removing a line also
 * moves the button row. The widgets have the dialog as parent, which deletes them.
 */
#include "app/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <iterator>

#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Quillmar"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    const QString lines[] = {
        ui::text(ui::textid::AppTitle),
        QStringLiteral("(Beta Test Version)"),
        QStringLiteral("Version %1, released 18 December 2024").arg(QStringLiteral(QM_VERSION)),
        QStringLiteral("Marrowind Process Automation, Tools and Methods Department"),
        QStringLiteral("Copyright \u00A9 2024 Marrowind"),
    };
    auto* layout = new QGridLayout(this);
    // The icon spans all text rows, here 0 to 4, and the buttons take row 5 across both columns.
    layout->addWidget(icon, 0, 0, int(std::size(lines)), 1, Qt::AlignTop);
    for (int row = 0; row < int(std::size(lines)); ++row)
        layout->addWidget(new QLabel(lines[row], this), row, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, int(std::size(lines)), 0, 1, 2);
}
