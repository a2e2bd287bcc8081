#pragma once

namespace Graviq {

class CSession;

// graviq --version: graviq's own version, then the hosted plug-in's path,
// name, vendor, product, unique ID and version, asked through its effect
// record as a host asks.
int CommandVersion(CSession& a_rSession);

}  // namespace Graviq
