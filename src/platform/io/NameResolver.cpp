#include "platform/io/NameResolver.h"

#include "platform/io/Fd.h"

#include <atomic>
#include <memory>
#include <netdb.h>
#include <system_error>
#include <thread>

namespace io {

namespace {

constexpr int64_t kStepMs = 5;

// Shared by the waiting caller and the lookup thread; the last one frees it.
struct Lookup {
    std::string name;
    Fd wake;  // its open channel's cancel tells the caller the lookup is done
    std::atomic<bool> done{false};
    int status = 0;
    in_addr address{};
};

void runLookup(const std::shared_ptr<Lookup>& lookup) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    lookup->status = getaddrinfo(lookup->name.c_str(), nullptr, &hints, &result);
    if (lookup->status == 0)
        lookup->address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
    if (result)
        freeaddrinfo(result);
    lookup->done = true;
    lookup->wake.cancel(Channel::Open);
}

}  // namespace

int resolveIPv4(const std::string& name, const std::function<bool()>& giveUp, in_addr& address) {
    auto lookup = std::make_shared<Lookup>();
    lookup->name = name;
    try {
        std::thread([lookup] { runLookup(lookup); }).detach();
    } catch (const std::system_error&) {
        return EAI_AGAIN;
    }
    lookup->wake.waitUntil(Channel::Open, kStepMs,
                           [&](int, QuandleError&) { return lookup->done || (giveUp && giveUp()); });
    if (!lookup->done)
        return EAI_CANCELED;
    address = lookup->address;
    return lookup->status;
}

}  // namespace io
