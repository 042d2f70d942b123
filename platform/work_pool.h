#pragma once

class QThreadPool;

// The threads of the app's long work: reading, merging and writing an import, reading a QR image,
// decoding the camera's frames.
// Never QThreadPool::globalInstance(): Qt's raster paint engine splits large fills onto that pool
// and waits for them on the window's thread, so a long task there stops the window until it ends.
// Platform::reset() waits for it, so no work outlives the facilities.
namespace WorkPool {

QThreadPool& instance();

} // namespace WorkPool
