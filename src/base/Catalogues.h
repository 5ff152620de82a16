#pragma once
// The error catalogues of the operating-system layer. Each entry is a
// process-wide constant; failing operations return copies.

#include "base/QuandleError.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

// The entries of one module, in the order given. Every catalogue of the base
// and port library is one, built on first use and never destroyed.
class ErrorCatalogue {
public:
    ErrorCatalogue(const char* module, std::initializer_list<std::pair<int32_t, const char*>> rows);

    // The entry of the code; the first entry when none has it.
    const QuandleError& byCode(int32_t code) const;
    std::span<const QuandleError> entries() const { return m_entries; }

private:
    std::vector<QuandleError> m_entries;
};

// Module "OSThread": results of the thread manager.
enum class OSThreadErr : int32_t {
    Ok = 0,               // "" (success of a staged stop)
    AllRunning = 1,       // "all available threads are running"
    ShuttingDown = 2,     // "shutting down"
    InvalidId = 3,        // "invalid ID"
    AlreadyStarted = 4,   // "thread is already started"
    NotRunning = 5,       // "thread is not running"
    BeingStopped = 6,     // "thread is already being stopped"
    OutOfControl = 7,     // "thread is out of control"
    StatusError = 8,      // "status error)"
    InvalidPriority = 9,  // "invalid priority error)"
};
const QuandleError& osThreadError(OSThreadErr code);

// Module "internal": the device wrappers' own refusals.
enum class InternalErr : int32_t {
    InvalidName = 256,      // "invalid name"
    DoesNotExist = 257,     // "does not exist"
    NotOpen = 258,          // "not open"
    AlreadyOpen = 259,      // "already open"
    NotImplemented = 260,   // "not implemented"
    InvalidFunction = 261,  // "invalid function"
};
const QuandleError& internalError(InternalErr code);

// Catalogues the layer defines and nothing raises: "OSFile", "MemManager "
// (with its trailing blank) and "Shared Memory Error", in code order.
std::span<const QuandleError> osFileCatalogue();
std::span<const QuandleError> memManagerCatalogue();
std::span<const QuandleError> sharedMemoryCatalogue();
