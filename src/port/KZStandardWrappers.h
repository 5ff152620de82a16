#pragma once
// Plugs the serial, pipe, socket and telephony wrappers into a wrapper factory. Called
// once before the first port opens (by the port manager, by tests): a static
// library's self-registration would be dropped by the linker.

#include "port/KZWrapperFactory.h"

void registerStandardWrappers(KZWrapperFactory& factory = KZWrapperFactory::standard());
