/*
 * Answers each KZErr with its entry in a catalogue built on the first call.
 */
#include "port/KZErrors.h"

#include "base/Catalogues.h"

// In the order of KZErr: its two code-9 entries rule out a lookup by code.
const QuandleError& kzError(KZErr which) {
    // Never deleted, so the returned references stay valid until the process ends, static
    // destructors included.
    static const auto* catalogue = new ErrorCatalogue("kz", {{0, ""},
                                                             {1, "timeout"},
                                                             {2, "req pending"},
                                                             {3, "buff is zero"},
                                                             {4, "len is zero"},
                                                             {5, "zero bytes copied"},
                                                             {6, "overcopied"},
                                                             {7, "not working"},
                                                             {8, "internal error"},
                                                             {9, "port closed error"},
                                                             {9, "port is not open"}});
    // The enumerator is the index: PortNotOpen picks entry 10 although its code is 9. A new
    // enumerator needs its entry at the same position.
    return catalogue->entries()[static_cast<size_t>(which)];
}
