#include "platform/io/SerialLine.h"

#include "platform/io/Termios2.h"

#include <cerrno>
#include <linux/serial.h>
#include <optional>
#include <sys/ioctl.h>
#include <termios.h>
#include <utility>

namespace io {

namespace {

std::optional<speed_t> rateConstant(uint32_t rate) {
    static constexpr std::pair<uint32_t, speed_t> kRates[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
        {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& [value, constant] : kRates)
        if (value == rate)
            return constant;
    return std::nullopt;
}

tcflag_t sizeFlag(int byteSize) {
    switch (byteSize) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

tcflag_t parityFlags(int parity) {
    switch (parity) {
    case 1: return PARENB | PARODD;
    case 2: return PARENB;
    case 3: return PARENB | PARODD | CMSPAR;
    case 4: return PARENB | CMSPAR;
    default: return 0;
    }
}

// Errors are ignored: a pseudo-terminal has no modem lines.
void setModemLine(int fd, int control, int line) {
    if (control == 0)
        ioctl(fd, TIOCMBIC, &line);
    else if (control == 1)
        ioctl(fd, TIOCMBIS, &line);
}

}  // namespace

int validateLine(const SerialLine& line) {
    const bool valid = line.baudRate != 0 && line.byteSize >= 5 && line.byteSize <= 8 && line.parity >= 0 &&
                       line.parity <= 4 && line.stopBits >= 0 && line.stopBits <= 2 &&
                       !(line.byteSize == 5 && line.stopBits == 2) && !(line.byteSize > 5 && line.stopBits == 1) &&
                       !((line.xonXoffOutput || line.xonXoffInput) && line.xonChar == line.xoffChar);
    return valid ? 0 : EINVAL;
}

int applyLine(int fd, const SerialLine& line) {
    termios settings{};
    if (tcgetattr(fd, &settings) < 0)
        return -1;
    cfmakeraw(&settings);
    settings.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (line.xonXoffOutput)
        settings.c_iflag |= IXON;
    if (line.xonXoffInput)
        settings.c_iflag |= IXOFF;
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD | sizeFlag(line.byteSize) | parityFlags(line.parity);
    // 1.5 stop bits (5 data bits only) is CSTOPB: the UART then sends 1.5.
    if (line.stopBits != 0)
        settings.c_cflag |= CSTOPB;
    if (line.ctsFlow && line.rtsControl == 2)
        settings.c_cflag |= CRTSCTS;
    settings.c_cc[VSTART] = static_cast<cc_t>(line.xonChar);
    settings.c_cc[VSTOP] = static_cast<cc_t>(line.xoffChar);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    const std::optional<speed_t> constant = rateConstant(line.baudRate);
    if (constant)
        cfsetspeed(&settings, *constant);
    if (tcsetattr(fd, TCSANOW, &settings) < 0)
        return -1;
    if (!constant && setArbitraryRate(fd, line.baudRate) < 0)
        return -1;
    setModemLine(fd, line.dtrControl, TIOCM_DTR);
    setModemLine(fd, line.rtsControl, TIOCM_RTS);
    return 0;
}

bool overrunCount(int fd, uint64_t& count) {
    serial_icounter_struct counts{};
    if (ioctl(fd, TIOCGICOUNT, &counts) < 0)
        return false;
    count = static_cast<uint64_t>(counts.overrun) + static_cast<uint64_t>(counts.buf_overrun);
    return true;
}

}  // namespace io
