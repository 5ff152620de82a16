#pragma once
// Printing of text documents through the application's printer: page setup,
// printing with or without the print dialog, and print preview. A job prints
// a clone of the document, wrapped at the paper width less the side margins,
// below a header band with the title (left), the print time (centre, "%c",
// taken once per job) and the page number (right) in a 10-point font of the
// given face. Without a printer the application's printer writes PDF.

#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

#include "platform/print/PageMargins.h"

class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

namespace print {

// The one printer of the program; Page Setup's choice becomes it.
QPrinter& applicationPrinter();

enum class PageSetupResult { Accepted, Cancelled, Failed };

// The page setup dialog over the margins (twips) and the application's printer.
PageSetupResult runPageSetup(PageMargins& margins, QWidget* parent = nullptr);
// Replaces the dialog (tests): it gets and may change the dialog's margins in 1/100 mm.
using PageSetupHandler = std::function<PageSetupResult(PageMargins& dialogUnits)>;
PageSetupHandler setPageSetupHandler(PageSetupHandler handler);

class TextJob {
public:
    struct Header {
        QString title;
        QString time;
        QString page;
        QRectF band;  // device pixels
    };

    TextJob(const QTextDocument& source, QString title, const PageMargins& margins, const QFont& bodyFont,
            const QString& headerFace);
    ~TextJob();

    // Lays the text out for the printer; returns the number of pages.
    int layout(QPrinter& printer);
    Header header(int page) const;
    // The body area of every page, device pixels.
    QRectF body() const { return m_body; }
    // Prints every page; guides draws the dotted margin lines of the preview.
    void paint(QPrinter& printer, bool guides);

private:
    void paintPage(QPainter& painter, int page, bool guides);

    std::unique_ptr<QTextDocument> m_document;
    QString m_title;
    QString m_time;
    PageMargins m_margins;
    QFont m_headerFont;
    QRectF m_paper;
    QRectF m_band;
    QRectF m_body;
    double m_bandHeight = 0;
    double m_dpiX = 0;
    double m_dpiY = 0;
};

// A printer of its own for a job that runs beside the others (the terminal's
// printing), set up as the application's printer is; without a printer it
// writes a new PDF file named after the title (an earlier job's file is kept),
// unless the print dialog has chosen a file.
std::unique_ptr<QPrinter> jobPrinter(const QString& title);
// Begins a job on the printer. A printer that cannot be opened is told to the
// user, once the current callback has returned, naming it (for PDF output the
// file) and the reason; false then.
bool beginJob(QPainter& painter, QPrinter& printer);

// 57606: the print dialog to choose the application's printer only: no page
// range, nothing printed, its button "OK". True when the choice was taken.
bool runPrinterSetup(QWidget* parent = nullptr);
// What a job prints, painting every page itself.
using PrintPainter = std::function<void(QPrinter& printer)>;

// 57607: the print dialog, then the job.
void printWithDialog(TextJob& job, QWidget* parent = nullptr);
void printWithDialog(const PrintPainter& paint, QWidget* parent = nullptr);
// 57608: the job on the application's printer.
void printDirect(TextJob& job);
// 57609: the preview dialog.
void printPreview(TextJob& job, QWidget* parent = nullptr);
void printPreview(const PrintPainter& paint, QWidget* parent = nullptr);

}  // namespace print
