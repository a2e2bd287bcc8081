#pragma once

namespace Graviq {

// Catches SIGINT and SIGTERM so that long work can stop at a block boundary
// and leave no partial output behind.
void InterruptWatch();
bool InterruptRequested();

}  // namespace Graviq
