#include "platform/print/LinePrinter.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <ctime>

#include "platform/print/Printing.h"
#include "platform/ui/Text.h"

namespace print {

namespace {

QString jobTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    return QString::fromLatin1(text, qsizetype(std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local)));
}

}  // namespace

PrinterLinePrinter::PrinterLinePrinter(QString title, std::function<void()> failed)
    : m_title(std::move(title)), m_failed(std::move(failed)) {}

PrinterLinePrinter::~PrinterLinePrinter() { endJob(); }

void PrinterLinePrinter::write(const std::string& bytes) {
    for (char c : bytes) {
        if (m_jobFailed)
            return;
        if (c == '\r')
            continue;
        if (c == '\n' || c == '\f') {
            newLine();
            if (c == '\f')
                m_line = kLinesPerPage;
            continue;
        }
        m_pending.push_back(c);
    }
}

bool PrinterLinePrinter::beginJob() {
    m_printer = jobPrinter(m_title + QLatin1Char(' ') + jobTime());
    m_painter = std::make_unique<QPainter>();
    if (!print::beginJob(*m_painter, *m_printer)) {
        m_painter.reset();
        m_printer.reset();
        m_pending.clear();
        m_jobFailed = true;
        if (m_failed)
            m_failed();
        return false;
    }
    m_painter->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_line = 0;
    return true;
}

void PrinterLinePrinter::newLine() {
    if (!m_painter && !beginJob())
        return;
    if (m_line >= kLinesPerPage) {
        m_printer->newPage();
        m_line = 0;
    }
    const QRect page = m_painter->viewport();
    const int height = page.height() / kLinesPerPage;
    m_painter->drawText(QRect(0, m_line * height, page.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                        ui::toQString(m_pending));
    m_pending.clear();
    ++m_line;
}

void PrinterLinePrinter::endJob() {
    if (!m_pending.empty() && !m_jobFailed)
        newLine();
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_printer.reset();
    m_pending.clear();
    m_jobFailed = false;
}

void FileLinePrinter::write(const std::string& bytes) {
    if (FILE* file = std::fopen(m_path.c_str(), "ab")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

}  // namespace print
