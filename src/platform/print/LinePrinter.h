#pragma once
// Where the terminal prints: lines of cp1252 text (ending in CR LF), grouped
// into jobs. A job begins with the first line written and ends with endJob.

#include <QFont>
#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace print {

class LinePrinter {
public:
    virtual ~LinePrinter() = default;
    virtual void write(const std::string& bytes) = 0;
    virtual void endJob() = 0;
};

// Through a printer, 66 lines a page in a fixed font.
class PrinterLinePrinter : public LinePrinter {
public:
    static constexpr int kLinesPerPage = 66;

    // The printer is not owned; it must outlive the jobs.
    explicit PrinterLinePrinter(QPrinter& printer);
    ~PrinterLinePrinter() override;

    void write(const std::string& bytes) override;
    void endJob() override;

private:
    void newLine();

    QPrinter& m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::string m_pending;
    int m_line = 0;
};

// Into a file, each job appended (tests and logs).
class FileLinePrinter : public LinePrinter {
public:
    explicit FileLinePrinter(std::string path) : m_path(std::move(path)) {}

    void write(const std::string& bytes) override;
    void endJob() override { ++m_jobs; }
    int jobs() const { return m_jobs; }

private:
    std::string m_path;
    int m_jobs = 0;
};

}  // namespace print
