#pragma once
// Builds the wrapper for a configuration's device type. The wrappers plug
// their makers in by type; the process-wide standard() factory serves ports
// built without one of their own. A type without a maker gets no wrapper (the
// port then stays without a device and tries again at each wake-up).

#include "port/KZPortCfg.h"
#include "port/KZWrapper.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class KZWrapperFactory {
public:
    using Maker = std::function<std::unique_ptr<KZWrapper>(const KZPortCfg&)>;

    static KZWrapperFactory& standard();

    // Replaces the maker of the type.
    void add(KZDeviceType type, Maker maker);
    std::unique_ptr<KZWrapper> create(const KZPortCfg& cfg) const;

private:
    mutable std::mutex m_mutex;
    std::map<KZDeviceType, Maker> m_makers;
};
