// Folders that hold no documents: the kernel's pseudo file systems (/proc, /sys, ...) and the device
// folder /dev. Their files are interfaces, and reading one may block for good.
#pragma once

#include <QString>

// The folder (or, when it does not exist, the nearest folder above it that does) lies on a pseudo
// file system or below /dev.
bool HoldsSpecialFiles(const QString& folder);
