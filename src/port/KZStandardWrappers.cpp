/*
 * Ties each device type to a maker that builds its wrapper from a configuration. The makers run
 * later, when the factory is asked for a wrapper, so nothing is opened or built here.
 */
#include "port/KZStandardWrappers.h"

#include "port/KZComWrapper.h"
#include "port/KZPipeWrappers.h"
#include "port/KZSocketWrappers.h"
#include "port/KZTapiWrapper.h"

namespace {

// A maker building W from the configuration's path.
template <class W>
KZWrapperFactory::Maker onPath() {
    return [](const KZPortCfg& cfg) { return std::make_unique<W>(cfg.getPath()); };
}

}  // namespace

void registerStandardWrappers(KZWrapperFactory& factory) {
    factory.add(KZDeviceType::Serial, onPath<KZComWrapper>());
    // Local and remote pipes share one class per role; only the path tells them apart.
    factory.add(KZDeviceType::PipeServerLocal, onPath<KZPipeServerWrapper>());
    factory.add(KZDeviceType::PipeServerRemote, onPath<KZPipeServerWrapper>());
    factory.add(KZDeviceType::PipeClientLocal, onPath<KZPipeClientWrapper>());
    factory.add(KZDeviceType::PipeClientRemote, onPath<KZPipeClientWrapper>());
    factory.add(KZDeviceType::SocketServer, onPath<KZSocketServerWrapper>());
    factory.add(KZDeviceType::SocketClient, onPath<KZSocketClientWrapper>());
    // The telephony wrapper takes the whole configuration, not just its path, so onPath does not
    // fit.
    factory.add(KZDeviceType::Telephony,
                [](const KZPortCfg& cfg) { return std::make_unique<KZTapiWrapper>(cfg); });
}
