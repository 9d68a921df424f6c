// Connects the services that ask the web API through a requester of their
// own (KvFeatureFlag's gray-release switches, BABManager's experiments) to the
// material centre's CReqGray and CReqAB. main calls it once after the host
// settings are read.
#pragma once

namespace kivo {
namespace webapi {
void InstallServiceRequesters();
}  // namespace webapi
}  // namespace kivo
