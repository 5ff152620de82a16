#include "platform/print/LinePrinter.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <cstdio>

#include "platform/ui/Text.h"

namespace print {

PrinterLinePrinter::PrinterLinePrinter(QPrinter& printer) : m_printer(printer) {}

PrinterLinePrinter::~PrinterLinePrinter() { endJob(); }

void PrinterLinePrinter::write(const std::string& bytes) {
    for (char c : bytes) {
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

void PrinterLinePrinter::newLine() {
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_printer)) {
            m_painter.reset();
            m_pending.clear();
            return;
        }
        m_painter->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_line = 0;
    }
    if (m_line >= kLinesPerPage) {
        m_printer.newPage();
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
    if (!m_pending.empty())
        newLine();
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

void FileLinePrinter::write(const std::string& bytes) {
    if (FILE* file = std::fopen(m_path.c_str(), "ab")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

}  // namespace print
