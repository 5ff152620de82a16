// The terminal's printing without a printer installed: Print Screen and
// Record to Printer write PDF files as document printing does; a printer that
// cannot be opened is told once and ends Record to Printer.

#include <QCoreApplication>
#include <QPrinter>
#include <gtest/gtest.h>

#include "TerminalTesting.h"
#include "fixtures/TempDir.h"
#include "fixtures/ui/PrintTesting.h"
#include "platform/print/Printing.h"

namespace {

class TerminalPrinting : public termtest::WindowTest {
protected:
    void SetUp() override {
        if (!pdf.available())
            GTEST_SKIP() << "a printer is installed";
    }
    static void settle() { QCoreApplication::processEvents(); }
    void lines(int count) {
        for (int i = 0; i < count; ++i)
            terminal->Display("LINE " + std::to_string(i) + "\r\n");
        settle();
    }

    fixtures::TempDir dir;
    uitest::PdfPrinting pdf{dir};
    uitest::MessageBoxes boxes;
};

TEST_F(TerminalPrinting, PrintScreenAndRecordToPrinterEachWriteAPdf) {
    terminal->Display("LIST ALL\r\n");
    ASSERT_TRUE(terminal->PrintScreen());
    settle();
    EXPECT_EQ(pdf.documents().size(), 1);
    terminal->OnToggleAutoPrint();
    lines(3);
    EXPECT_NE(print::applicationPrinter().printerState(), QPrinter::Active) << "free for Printer Setup";
    terminal->OnToggleAutoPrint();
    settle();
    const QStringList files = pdf.documents();
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        EXPECT_TRUE(file.startsWith(QStringLiteral("Terminal Emulator "))) << file.toStdString();
        EXPECT_EQ(pdf.read(file).substr(0, 4), "%PDF");
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TerminalPrinting, APrinterThatCannotBeOpenedIsToldOnceAndEndsRecordToPrinter) {
    const QString path = pdf.chooseUnwritableFile();
    terminal->OnToggleAutoPrint();
    lines(5);
    EXPECT_FALSE(terminal->GetAutoPrint());
    EXPECT_FALSE(terminal->GetSettings()->GetAutoPrint());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.lastText(),
              QStringLiteral("The PDF file \"%1\" cannot be written: Not a directory.\nNothing has been printed.").arg(path));
    lines(2);
    EXPECT_EQ(boxes.shown().size(), 1u);

    ASSERT_TRUE(terminal->PrintScreen());
    settle();
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_NE(print::applicationPrinter().printerState(), QPrinter::Active) << "free for Printer Setup";
}

}  // namespace
