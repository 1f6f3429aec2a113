// The preview's reader of a picture file's bytes, over any bytes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "payeeview/f_frmPzxx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)payeeview::DecodePreviewImage(bytes);
    return 0;
}
