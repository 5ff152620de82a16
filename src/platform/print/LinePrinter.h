#pragma once
// Where the terminal prints: lines of cp1252 text (ending in CR LF), grouped
// into jobs. A job begins with the first line written and ends with endJob.

#include <QFont>
#include <QString>
#include <functional>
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

// Through a printer, 66 lines a page in a fixed font. Each job has a printer
// of its own, set up as the application's printer is when the job begins, so
// the application's printer stays free for other jobs and Printer Setup; its
// title is the given title and the time it began, which names its PDF file
// when there is no printer. A printer that cannot be opened is told once per
// job; the job's lines are then dropped until it ends.
class PrinterLinePrinter : public LinePrinter {
public:
    static constexpr int kLinesPerPage = 66;

    // failed: a job's printer could not be opened (the user is told).
    explicit PrinterLinePrinter(QString title, std::function<void()> failed = {});
    ~PrinterLinePrinter() override;

    void write(const std::string& bytes) override;
    void endJob() override;

private:
    bool beginJob();
    void newLine();

    QString m_title;
    std::function<void()> m_failed;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_jobFailed = false;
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
