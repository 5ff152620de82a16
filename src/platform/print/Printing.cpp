#include "platform/print/Printing.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

namespace print {

namespace {

constexpr int kSetUpButton = 65011;
constexpr int kPrinterFailed = 65012;
constexpr int kPdfFileFailed = 65013;
constexpr int kNotInstalled = 65014;
constexpr int kNoJobTaken = 65015;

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

// The PDF file this program last named for a job of the application's printer.
QString& givenName() {
    static QString name;
    return name;
}

// The print dialog chose the printer's file, rather than this program.
bool hasChosenFile(const QPrinter& printer) {
    return !printer.outputFileName().isEmpty() && printer.outputFileName() != givenName();
}

// Where a job without a printer writes: a PDF file named after its title in
// the user's documents folder, or else the home folder.
QString pdfFileFor(const QString& title) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(title + ".pdf");
}

// A PDF file for the title that no earlier job has written.
QString newPdfFileFor(const QString& title) {
    QString path = pdfFileFor(title);
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = pdfFileFor(title + QStringLiteral(" (%1)").arg(copy));
    return path;
}

// Without a printer a job goes to a PDF file named after its document, unless
// the print dialog has chosen a file; a name given here serves one job only.
void prepareOutput(QPrinter& printer, const QString& title) {
    if (printer.outputFormat() != QPrinter::PdfFormat || hasChosenFile(printer))
        return;
    givenName() = pdfFileFor(title);
    printer.setOutputFileName(givenName());
}

std::string cp1252(const QString& text) { return ui::fromQString(text).value_or(std::string("?")); }

// Why a PDF file cannot be written, as the system says it.
std::string fileFailure(const QString& path) {
    if (!path.isEmpty()) {
        QFile file(path);
        const bool existed = file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return cp1252(file.errorString());
        file.close();
        if (!existed)
            file.remove();
    }
    return strings::get(kNoJobTaken);
}

// What the user is told when a job cannot start: the printer, or the PDF file, and why.
QString failureText(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return ui::format(kPdfFileFailed, ui::Path{ui::pathFromQString(printer.outputFileName())},
                          fileFailure(printer.outputFileName()));
    const bool installed = !QPrinterInfo::printerInfo(printer.printerName()).isNull();
    return ui::format(kPrinterFailed, cp1252(printer.printerName()),
                      strings::get(installed ? kNoJobTaken : kNotInstalled));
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

std::unique_ptr<QPrinter> jobPrinter(const QString& title) {
    const QPrinter& application = applicationPrinter();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The device first, then the page it prints.
    const bool pdf = application.outputFormat() == QPrinter::PdfFormat;
    if (pdf)
        printer->setOutputFormat(QPrinter::PdfFormat);
    else
        printer->setPrinterName(application.printerName());
    printer->setDocName(title);
    printer->setPageLayout(application.pageLayout());
    printer->setColorMode(application.colorMode());
    printer->setDuplex(application.duplex());
    if (pdf)
        printer->setOutputFileName(hasChosenFile(application) ? application.outputFileName() : newPdfFileFor(title));
    return printer;
}

bool beginJob(QPainter& painter, QPrinter& printer) {
    if (painter.begin(&printer))
        return true;
    ui::postMessageBox(failureText(printer));
    return false;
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
    QPainter painter;
    if (!beginJob(painter, printer))
        return;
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
