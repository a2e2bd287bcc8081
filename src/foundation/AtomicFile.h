// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A file that appears whole or not at all: written to a temporary file beside
// the target, flushed to the disk and renamed onto it, with the permissions of
// the file it replaces (else those a new file gets). A failure leaves the old
// file as it was and removes the temporary one.
namespace Mavix::Utils::Files {

// An empty text on success, else what went wrong (the system's message).
std::string WriteAtomic(const std::string& a_rszPath, const std::string& a_rszData);

}  // namespace Mavix::Utils::Files
