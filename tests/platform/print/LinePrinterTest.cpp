// The terminal's printing through a printer without one installed: each job
// writes a PDF file of its own and leaves the application's printer free; a
// printer that cannot be opened is told once per job.

#include <QCoreApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "fixtures/ui/PrintTesting.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/print/LinePrinter.h"
#include "platform/print/Printing.h"

namespace {

class PrinterJobs : public uitest::WithApplication, public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdf.available())
            GTEST_SKIP() << "a printer is installed";
    }
    static void settle() { QCoreApplication::processEvents(); }

    fixtures::TempDir dir;
    uitest::PdfPrinting pdf{dir};
    uitest::MessageBoxes boxes;
    int failures = 0;
    print::PrinterLinePrinter printer{QStringLiteral("Terminal Emulator"), [this] { ++failures; }};
};

TEST_F(PrinterJobs, WithoutAPrinterEveryJobWritesAPdfOfItsOwnAndTheApplicationsPrinterStaysFree) {
    for (const char* job : {"LIST ALL\r\n", "DIR\r\nSHOW FREE\r\n"}) {
        printer.write(job);
        EXPECT_NE(print::applicationPrinter().printerState(), QPrinter::Active) << job;
        printer.endJob();
    }
    settle();
    const QStringList files = pdf.documents();
    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    const QRegularExpression name(QStringLiteral(R"(^Terminal Emulator \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(2\))?\.pdf$)"));
    for (const QString& file : files) {
        EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
        EXPECT_EQ(pdf.read(file).substr(0, 4), "%PDF");
    }
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PrinterJobs, APrinterThatCannotBeOpenedIsToldOncePerJobWithTheReason) {
    const QString path = pdf.chooseUnwritableFile();
    printer.write("ONE\r\nTWO\r\n");
    printer.write("THREE\r\n");
    settle();
    EXPECT_EQ(failures, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.lastText(),
              QStringLiteral("The PDF file \"%1\" cannot be written: Not a directory.\nNothing has been printed.").arg(path));
    printer.endJob();
    printer.write("AGAIN\r\n");
    printer.endJob();
    settle();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_NE(print::applicationPrinter().printerState(), QPrinter::Active);
}

TEST_F(PrinterJobs, ADocumentOnAPrinterThatCannotBeOpenedIsToldOnce) {
    const QString path = pdf.chooseUnwritableFile();
    QTextDocument text(QStringLiteral("LIST ALL"));
    print::TextJob job(text, QStringLiteral("a.tml"), print::PageMargins{}, QFont(), QStringLiteral("DejaVu Sans"));
    print::printDirect(job);
    settle();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains(path));
    EXPECT_NE(print::applicationPrinter().printerState(), QPrinter::Active);
}

}  // namespace
