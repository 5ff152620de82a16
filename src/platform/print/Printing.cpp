#include "platform/print/Printing.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <ctime>

#include "platform/codepage/Codepage.h"
#include "platform/ui/Text.h"

namespace print {

namespace {

constexpr int kSetUpButton = 65011;

PageSetupHandler& pageSetupHandler() {
    static PageSetupHandler instance;
    return instance;
}

QString printTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    size_t n = std::strftime(buffer, sizeof buffer, "%c", &local);
    return ui::toQString(codepage::fromLocale(std::string_view(buffer, n)));
}

// Without a printer a job goes to a PDF file named after its document, unless
// the print dialog has chosen a file; a name given here serves one job only.
void prepareOutput(QPrinter& printer, const QString& title) {
    static QString givenName;
    if (printer.outputFormat() != QPrinter::PdfFormat ||
        (!printer.outputFileName().isEmpty() && printer.outputFileName() != givenName))
        return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    givenName = QDir(folder).filePath(title + ".pdf");
    printer.setOutputFileName(givenName);
}

QMarginsF toMillimetres(const PageMargins& dialogUnits) {
    return {dialogUnits.left / 100.0, dialogUnits.top / 100.0, dialogUnits.right / 100.0,
            dialogUnits.bottom / 100.0};
}

PageMargins fromMillimetres(const QMarginsF& mm) {
    return {int32_t(qRound(mm.left() * 100)), int32_t(qRound(mm.top() * 100)), int32_t(qRound(mm.right() * 100)),
            int32_t(qRound(mm.bottom() * 100))};
}

}  // namespace

QPrinter& applicationPrinter() {
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        if (QPrinterInfo::availablePrinters().isEmpty())
            p->setOutputFormat(QPrinter::PdfFormat);
        return p;
    }();
    return *printer;
}

PageSetupHandler setPageSetupHandler(PageSetupHandler next) {
    PageSetupHandler previous = std::move(pageSetupHandler());
    pageSetupHandler() = std::move(next);
    return previous;
}

PageSetupResult runPageSetup(PageMargins& margins, QWidget* parent) {
    const PageMargins dialogBefore = toDialogUnits(margins);
    PageMargins dialogAfter = dialogBefore;
    PageSetupResult result;
    if (pageSetupHandler()) {
        result = pageSetupHandler()(dialogAfter);
    } else {
        QPrinter& printer = applicationPrinter();
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMinimumMargins(QMarginsF());
        if (!layout.setMargins(toMillimetres(dialogBefore)) || !printer.setPageLayout(layout))
            return PageSetupResult::Failed;
        QPageSetupDialog dialog(&printer, parent);
        result = dialog.exec() == QDialog::Accepted ? PageSetupResult::Accepted : PageSetupResult::Cancelled;
        if (result == PageSetupResult::Accepted)
            dialogAfter = fromMillimetres(printer.pageLayout().margins(QPageLayout::Millimeter));
    }
    if (result == PageSetupResult::Accepted)
        margins = marginsFromDialog(margins, dialogBefore, dialogAfter);
    return result;
}

TextJob::TextJob(const QTextDocument& source, QString title, const PageMargins& margins, const QFont& bodyFont,
                 const QString& headerFace)
    : m_document(source.clone()), m_title(std::move(title)), m_time(printTime()), m_margins(margins),
      m_headerFont(headerFace) {
    m_headerFont.setPointSizeF(10);
    m_document->setDefaultFont(bodyFont);
    m_document->setDocumentMargin(0);
    QTextOption option = m_document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(option);
}

TextJob::~TextJob() = default;

int TextJob::layout(QPrinter& printer) {
    printer.setFullPage(true);
    m_dpiX = printer.logicalDpiX();
    m_dpiY = printer.logicalDpiY();
    m_paper = printer.pageLayout().fullRectPixels(printer.resolution());
    m_paper.moveTo(0, 0);
    auto x = [this](int32_t twips) { return twips * m_dpiX / 1440.0; };
    auto y = [this](int32_t twips) { return twips * m_dpiY / 1440.0; };
    QFontMetricsF metrics(m_headerFont, &printer);
    m_bandHeight = 2 * metrics.height();
    // The band runs from the top margin down; the body starts below it.
    m_band = QRectF(x(m_margins.left), y(m_margins.top), m_paper.width() - x(m_margins.left) - x(m_margins.right),
                    m_bandHeight);
    m_body = QRectF(m_band.left(), m_band.bottom(), m_band.width(),
                    m_paper.height() - m_band.bottom() - y(m_margins.bottom));
    m_document->documentLayout()->setPaintDevice(&printer);
    m_document->setPageSize(m_body.size());
    return m_document->pageCount();
}

TextJob::Header TextJob::header(int page) const { return {m_title, m_time, QString::number(page + 1), m_band}; }

void TextJob::paint(QPrinter& printer, bool guides) {
    int pages = layout(printer);
    QPainter painter(&printer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        paintPage(painter, page, guides);
    }
}

void TextJob::paintPage(QPainter& painter, int page, bool guides) {
    Header head = header(page);
    painter.save();
    painter.setFont(m_headerFont);
    painter.drawText(head.band, Qt::AlignLeft | Qt::AlignTop, head.title);
    painter.drawText(head.band, Qt::AlignHCenter | Qt::AlignTop, head.time);
    painter.drawText(head.band, Qt::AlignRight | Qt::AlignTop, head.page);
    painter.restore();

    painter.save();
    painter.translate(m_body.left(), m_body.top() - page * m_body.height());
    QRectF clip(0, page * m_body.height(), m_body.width(), m_body.height());
    m_document->drawContents(&painter, clip);
    painter.restore();

    if (guides) {
        painter.save();
        painter.setPen(QPen(painter.pen().color(), 0, Qt::DotLine));
        const double far = 10000;
        painter.drawLine(QPointF(m_band.left(), 0), QPointF(m_band.left(), far));
        painter.drawLine(QPointF(m_band.right(), 0), QPointF(m_band.right(), far));
        painter.drawLine(QPointF(0, m_band.top()), QPointF(far, m_band.top()));
        painter.drawLine(QPointF(0, m_body.bottom()), QPointF(far, m_body.bottom()));
        painter.restore();
    }
}

bool runPrinterSetup(QWidget* parent) {
    QPrintDialog dialog(&applicationPrinter(), parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The dialog's own button says "Print"; here it only takes the choice.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(ui::text(kSetUpButton));
    return dialog.exec() == QDialog::Accepted;
}

void printWithDialog(TextJob& job, QWidget* parent) {
    printWithDialog([&job](QPrinter& printer) { job.paint(printer, false); }, parent);
}

void printWithDialog(const PrintPainter& paint, QWidget* parent) {
    QPrinter& printer = applicationPrinter();
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted)
        paint(printer);
}

void printDirect(TextJob& job) {
    QPrinter& printer = applicationPrinter();
    prepareOutput(printer, job.header(0).title);
    job.paint(printer, false);
}

void printPreview(TextJob& job, QWidget* parent) {
    printPreview([&job](QPrinter& printer) { job.paint(printer, true); }, parent);
}

void printPreview(const PrintPainter& paint, QWidget* parent) {
    QPrintPreviewDialog dialog(&applicationPrinter(), parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* printer) { paint(*printer); });
    dialog.exec();
}

}  // namespace print
