#pragma once
// The serial port wrapper: com<n> (KZSerialPortMap says where it is), opened
// exclusively, raw, non-blocking.
//
// - A read returns the bytes waiting; with none it waits for the first up to
//   the read time-out (get and set 2, 1,000,000 ms), then gives 0 bytes.
// - A write returns once the output queue has drained, so a line held by XOFF
//   or CTS runs into the port's transmit time-out. With a delay between
//   characters (set 5) each byte leaves at least that long after the one
//   before (the first waits too); a cancel between two bytes ends the write
//   without error, with the count sent so far.
// - get 9 answers 1 once per new receive overrun, get 10 the bytes waiting;
//   set 4 holds a break for 100 ms. Queue sizes (set 8) and the write time-out
//   (3) are kept without effect: the port bounds every write itself.

#include "port/KZFdWrapper.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class KZComWrapper : public KZFdWrapper {
public:
    static constexpr int kDefaultReadTimeoutMs = 1000000;
    static constexpr int kBreakMs = 100;

    explicit KZComWrapper(const std::string& path);
    ~KZComWrapper() override;

    QuandleError open() override;
    QuandleError close() override;
    bool exists() const override { return m_number != 0; }
    void cancelOpen() override {}  // opening never waits
    QuandleError get(KZWrapperParam id, int& value) override;
    QuandleError set(KZWrapperParam id, int value) override;
    QuandleError setLineSettings(const KZLineSettings& settings) override;

protected:
    std::optional<int64_t> readTimeoutMs() const override { return m_readTimeoutMs.load(); }
    QuandleError transmit(const char* buffer, int& length) override;

private:
    QuandleError writePaced(const char* buffer, int& length, int delayMs);
    // Waits until the output queue is empty.
    QuandleError drain();
    QuandleError holdBreak();
    bool newOverrun();
    QuandleError release();

    const int64_t m_number;  // n of com<n>; 0: not a serial port name
    std::atomic<int> m_readTimeoutMs{kDefaultReadTimeoutMs};
    std::atomic<int> m_writeTimeoutMs{0};
    std::atomic<int> m_charDelayMs{0};
    std::mutex m_overrunMutex;
    uint64_t m_overruns = 0;  // the driver's count at the last look
};
