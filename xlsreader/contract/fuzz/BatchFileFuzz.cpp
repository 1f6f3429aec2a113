// The batch file reader over any bytes written to a file: a damaged or hostile database is
// refused within the reader's bounds, never read past them.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "winapi/TempDir.h"
#include "xlsreader/contract/BatchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = winapi::NewTempFile("batchfuzz", ".dat");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::vector<xlsreader::TMyExcel> records;
    std::string error;
    xlsreader::ReadBatchFile(file, records, error);
    return 0;
}
