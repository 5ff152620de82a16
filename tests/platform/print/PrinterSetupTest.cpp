/*
 * Runs the real setup dialog and presses its button from a timer, because runPrinterSetup does not
 * return before the dialog is closed. What the timer step saw is checked afterwards. The printer's
 * output goes to a PDF path in a temporary folder, so printing would leave a file there.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/print/Printing.h"

namespace {

TEST(PrinterSetup, ItsButtonReadsOkAndChoosesThePrinterWithoutPrinting) {
    uitest::ensureApplication();
    fixtures::TempDir dir;
    QPrinter& printer = print::applicationPrinter();
    const QString output = QString::fromStdString(dir.file("setup.pdf"));
    printer.setOutputFileName(output);
    QString buttonText;
    // Starts as true so that the check below fails if the timer step never ran.
    bool pageRange = true;
    QObject scope;  // a dialog that never ran its loop leaves no step behind
    QTimer::singleShot(0, &scope, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        buttonText = ok->text();
        ok->click();
    });
    EXPECT_TRUE(print::runPrinterSetup());
    EXPECT_EQ(buttonText, QStringLiteral("OK"));
    EXPECT_FALSE(pageRange);
    EXPECT_EQ(printer.outputFileName(), output);
    EXPECT_FALSE(dir.exists("setup.pdf")) << "nothing was printed";
}

}  // namespace
