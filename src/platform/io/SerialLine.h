#pragma once
// The settings of a serial line as the port's line record gives them, checked
// the way the Windows call checks them and put onto a terminal through
// termios. The descriptor stays non-blocking; reads wait in poll (io::Fd), so
// the terminal is always raw with VMIN 1.

#include <cstdint>

namespace io {

struct SerialLine {
    uint32_t baudRate = 9600;
    int byteSize = 8;     // 5 to 8
    int parity = 0;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stopBits = 0;     // 0 one, 1 one and a half, 2 two
    bool ctsFlow = false;       // output waits for CTS
    bool xonXoffOutput = false; // output stops at XOFF
    bool xonXoffInput = false;  // the driver sends XOFF when its input fills
    char xonChar = 0x11;
    char xoffChar = 0x13;
    int dtrControl = 0;   // 0 low, 1 high, 2 handshake
    int rtsControl = 0;   // 0 low, 1 high, 2 handshake (with ctsFlow: CRTSCTS)
};

// 0, or EINVAL for what the Windows call refuses: a rate of 0, byte size
// outside 5-8, parity outside 0-4, stop bits outside 0-2, 5 data bits with 2
// stop bits, 6-8 data bits with 1.5, XON/XOFF with equal characters.
int validateLine(const SerialLine& line);

// Puts valid settings onto the terminal at once; -1 with errno when the
// terminal refuses them. DTR and RTS follow their controls where the device
// has them (a pseudo-terminal has none).
int applyLine(int fd, const SerialLine& line);

// Receive overruns (hardware and buffer) the driver has counted; false where
// the driver keeps no counts.
bool overrunCount(int fd, uint64_t& count);

}  // namespace io
