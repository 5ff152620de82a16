#include "port/KZWrapperFactory.h"

KZWrapperFactory& KZWrapperFactory::standard() {
    static KZWrapperFactory* factory = new KZWrapperFactory;
    return *factory;
}

void KZWrapperFactory::add(KZDeviceType type, Maker maker) {
    std::lock_guard lock(m_mutex);
    m_makers[type] = std::move(maker);
}

std::unique_ptr<KZWrapper> KZWrapperFactory::create(const KZPortCfg& cfg) const {
    Maker maker;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_makers.find(cfg.getType());
        if (found == m_makers.end())
            return nullptr;
        maker = found->second;
    }
    return maker(cfg);
}
