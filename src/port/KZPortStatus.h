#pragma once
// What a port reports to its collector. Level bits describe the current state;
// pulse bits are set only in the report that follows their event.

#include "base/QuandleError.h"

#include <cstdint>

namespace KZStatusBit {
inline constexpr uint32_t CfgPresent = 0x1;      // level: a configuration with a device
inline constexpr uint32_t CfgValid = 0x2;        // level: that configuration is valid
inline constexpr uint32_t DeviceExists = 0x4;    // level
inline constexpr uint32_t Connected = 0x8;       // level: the device is open, settings maybe not applied
inline constexpr uint32_t Open = 0x10;           // level: settings applied
inline constexpr uint32_t Ready = 0x20;          // level: 0x1 to 0x10 all set
inline constexpr uint32_t TxDone = 0x40;         // pulse: a transmit ended; see txError
inline constexpr uint32_t RxDone = 0x80;         // pulse: a receive ended; see receivedCount and rxError
inline constexpr uint32_t RxTimeout = 0x100;     // pulse: rxTimeout of silence while a receive is in service
inline constexpr uint32_t CharsLost = 0x200;     // level, computed anew: a serial receive overrun
inline constexpr uint32_t Idle = 0x400;          // pulse: 3000 ms with nothing to do
inline constexpr uint32_t CallProgress = 0x800;  // pulse: with Idle on a telephony port; see callProgress
inline constexpr uint32_t OpenError = 0x2000;    // level: openError is an error
inline constexpr uint32_t CfgError = 0x4000;     // level: cfgError is an error
inline constexpr uint32_t TxError = 0x8000;      // level: txError is an error
inline constexpr uint32_t RxError = 0x10000;     // level: rxError is an error

inline constexpr uint32_t Pulses = TxDone | RxDone | RxTimeout | Idle | CallProgress;
}  // namespace KZStatusBit

// Progress of a telephony call, read at each idle tick.
enum class KZCallProgress : int { Idle = 0, DialTone = 1, Dialing = 2, Proceeding = 3 };

struct KZPortStatus {
    uint32_t bits = 0;
    int receivedCount = 0;  // of the receive last reported finished; 0 when rxError changed
    QuandleError openError;
    QuandleError cfgError;
    QuandleError txError;
    QuandleError rxError;
    int callProgress = 0;  // KZCallProgress
    uint32_t connection = 0;  // the connection the levels describe; each close starts the next
};
