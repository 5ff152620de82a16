#include "base/Catalogues.h"

ErrorCatalogue::ErrorCatalogue(const char* module, std::initializer_list<std::pair<int32_t, const char*>> rows) {
    m_entries.reserve(rows.size());
    for (const auto& [code, text] : rows)
        m_entries.emplace_back(module, code, text);
}

const QuandleError& ErrorCatalogue::byCode(int32_t code) const {
    for (const QuandleError& entry : m_entries)
        if (entry.code() == code)
            return entry;
    return m_entries.front();
}

const QuandleError& osThreadError(OSThreadErr code) {
    static const auto* catalogue = new ErrorCatalogue("OSThread", {{0, ""},
                                                                   {1, "all available threads are running"},
                                                                   {2, "shutting down"},
                                                                   {3, "invalid ID"},
                                                                   {4, "thread is already started"},
                                                                   {5, "thread is not running"},
                                                                   {6, "thread is already being stopped"},
                                                                   {7, "thread is out of control"},
                                                                   {8, "status error)"},
                                                                   {9, "invalid priority error)"}});
    return catalogue->byCode(static_cast<int32_t>(code));
}

const QuandleError& internalError(InternalErr code) {
    static const auto* catalogue = new ErrorCatalogue("internal", {{256, "invalid name"},
                                                                   {257, "does not exist"},
                                                                   {258, "not open"},
                                                                   {259, "already open"},
                                                                   {260, "not implemented"},
                                                                   {261, "invalid function"}});
    return catalogue->byCode(static_cast<int32_t>(code));
}

std::span<const QuandleError> osFileCatalogue() {
    static const auto* catalogue = new ErrorCatalogue("OSFile", {{0, "No error occurred, all ok"},
                                                                 {1, "file obj already open"},
                                                                 {2, "file obj not open"},
                                                                 {3, "invalid file name"},
                                                                 {4, "path not found"},
                                                                 {5, "file not found"},
                                                                 {6, "file already exists"},
                                                                 {7, "too many open files"},
                                                                 {8, "file access is denied"},
                                                                 {9, "file sharing violation"},
                                                                 {10, "disk is full"},
                                                                 {11, "end of file"},
                                                                 {12, "DasD is not supported"},
                                                                 {13, "invalid parameter"},
                                                                 {14, "invalid handle"},
                                                                 {100, "open fail error( see osfile)"}});
    return catalogue->entries();
}

std::span<const QuandleError> memManagerCatalogue() {
    static const auto* catalogue = new ErrorCatalogue("MemManager ", {{1, " Not enough memory to allocate"},
                                                                      {2, " Heap is too small"},
                                                                      {3, " Offset is NULL"}});
    return catalogue->entries();
}

std::span<const QuandleError> sharedMemoryCatalogue() {
    static const auto* catalogue = new ErrorCatalogue("Shared Memory Error", {{1, "Too many entries"},
                                                                              {2, "Out of memory"},
                                                                              {3, "Size doesn't mutch with name"},
                                                                              {4, "Instatiation is already in use"}});
    return catalogue->entries();
}
