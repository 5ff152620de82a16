#include "platform/io/Termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace io {

int setArbitraryRate(int fd, uint32_t rate) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) < 0)
        return -1;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &settings);
}

}  // namespace io
